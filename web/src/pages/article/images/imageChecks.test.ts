import { describe, expect, it } from 'vitest';
import {
  checkGifSize,
  checkImageDimensions,
  checkPickedFile,
  formatFileSize,
  pickedImageName,
  storedImageSize,
} from './imageChecks';

const MIB = 1024 * 1024;

describe('formatFileSize', () => {
  it.each([
    [10, '1 KB'],
    [1024, '1 KB'],
    [1025, '2 KB'],
    [1_048_575, '1024 KB'],
    [1_048_576, '1.0 MB'],
    [8_912_896, '8.5 MB'],
  ])('%i bytes -> %s', (bytes, text) => expect(formatFileSize(bytes)).toBe(text));
});

describe('checkPickedFile', () => {
  const limit = 8 * MIB;
  it.each([
    ['image/png', 1, null],
    ['image/webp', limit, null],
    ['image/jpeg', limit + 1, '图片大小为 8.0 MB，不能超过 8 MB'],
    ['image/gif', 0, '图片文件为空'],
    ['image/svg+xml', 10, '不支持 image/svg+xml 格式，仅支持 PNG、JPEG、GIF 和 WebP'],
    ['', 10, '不支持 未知 格式，仅支持 PNG、JPEG、GIF 和 WebP'],
    // The type is checked before the size.
    ['text/plain', 0, '不支持 text/plain 格式，仅支持 PNG、JPEG、GIF 和 WebP'],
  ])('%s of %i bytes', (type, size, message) => {
    const run = () => checkPickedFile(type, size, limit);
    if (message === null) expect(run).not.toThrow();
    else expect(run).toThrow(message);
  });

  it('names the limit in whole MB', () => {
    expect(() => checkPickedFile('image/png', 3 * MIB, 2.6 * MIB)).toThrow('不能超过 3 MB');
  });
});

describe('checkImageDimensions', () => {
  it.each([
    [1, 1, null],
    [8000, 5000, null],
    [8192, 4883, '图片尺寸为 8192×4883px，总像素不能超过 4000 万'],
    [8193, 10, '图片尺寸为 8193×10px，单边不能超过 8192px'],
    [10, 8193, '图片尺寸为 10×8193px，单边不能超过 8192px'],
    // The side check comes before the pixel check.
    [9000, 9000, '图片尺寸为 9000×9000px，单边不能超过 8192px'],
    [0, 100, '无法识别图片尺寸，文件可能已损坏'],
    [100, Number.NaN, '无法识别图片尺寸，文件可能已损坏'],
  ])('%i × %i', (w, h, message) => {
    const run = () => checkImageDimensions(w, h);
    if (message === null) expect(run).not.toThrow();
    else expect(run).toThrow(message);
  });
});

describe('checkGifSize', () => {
  it('accepts exactly 2 MiB and refuses one byte more', () => {
    expect(() => checkGifSize(2 * MIB)).not.toThrow();
    expect(() => checkGifSize(2 * MIB + 1)).toThrow('GIF 动图大小为 2.0 MB，不能超过 2 MB');
  });
});

describe('storedImageSize', () => {
  it.each([
    [4000, 3000, 1920, 1440],
    [1000, 4000, 480, 1920],
    [1920, 1080, 1920, 1080],
    [300, 200, 300, 200],
    [8000, 3, 1920, 1],
  ])('%i × %i -> %i × %i', (w, h, tw, th) => {
    expect(storedImageSize(w, h)).toEqual({ width: tw, height: th });
  });
});

describe('pickedImageName', () => {
  it.each([
    ['photo.final.png', 'photo.final'],
    ['.png', '图片'],
    ['[a](b).jpg', 'ab'],
    ['  spaced name .webp', 'spaced name'],
    ['noext', 'noext'],
    ['trailing.', 'trailing.'],
    ['()[].gif', '图片'],
  ])('%s -> %s', (file, name) => expect(pickedImageName(file)).toBe(name));
});
