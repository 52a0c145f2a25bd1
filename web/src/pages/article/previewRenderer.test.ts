import { describe, expect, it, vi } from 'vitest';
import { createPreviewRenderer } from './previewRenderer';
import type { RenderInputs } from './renderRequest';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

const inputs = (markdown: string): RenderInputs => ({
  markdown,
  themeId: 'ruvo-green',
  annotationMode: 'rule',
  author: '',
  bio: '',
  fullwidthPunct: true,
  autoNumber: true,
  toc: true,
  aiKeywords: [],
  themeEdited: false,
  themeRecord: null,
});

/** A renderer whose commands wait until the test answers them. */
function setup(inline = async (m: string) => m) {
  const pending: {
    cmd: string;
    args: Record<string, unknown>;
    answer: ReturnType<typeof deferred<unknown>>;
  }[] = [];
  const sink = { setRendering: vi.fn(), setResult: vi.fn(), setPreviewDocument: vi.fn() };
  const logFailure = vi.fn();
  const renderer = createPreviewRenderer(
    {
      inlineImages: inline,
      invoke: <T>(cmd: string, args: Record<string, unknown>) => {
        const answer = deferred<unknown>();
        pending.push({ cmd, args, answer });
        return answer.promise as Promise<T>;
      },
      logFailure,
    },
    sink,
  );
  const next = async () => {
    await vi.waitFor(() => expect(pending.length).toBeGreaterThan(0));
    return pending.shift()!;
  };
  return { renderer, sink, logFailure, next };
}

const result = (html: string) => ({ html, errors: [], warnings: [], leaf_count: 1 });

describe('createPreviewRenderer', () => {
  it('renders, keeps the result at once, then shows the wrapped document', async () => {
    const { renderer, sink, next } = setup();
    const done = renderer.render(inputs('# a'), '公众号文章预览');
    const render = await next();
    expect(render.cmd).toBe('gzh_render');
    expect((render.args.args as { markdown: string }).markdown).toBe('# a');
    render.answer.resolve(result('<p>a</p>'));
    const wrap = await next();
    expect(sink.setResult).toHaveBeenCalledWith(result('<p>a</p>'));
    expect(wrap).toMatchObject({
      cmd: 'gzh_wrap_preview',
      args: { html: '<p>a</p>', title: '公众号文章预览' },
    });
    wrap.answer.resolve('<html>a</html>');
    await done;
    expect(sink.setPreviewDocument).toHaveBeenCalledWith('<html>a</html>');
    expect(sink.setRendering.mock.calls).toEqual([[true], [false]]);
  });

  it('drops answers of a render once a newer one was sent', async () => {
    const { renderer, sink, next } = setup();
    const first = renderer.render(inputs('old'), 't');
    const oldRender = await next();
    const second = renderer.render(inputs('new'), 't');
    const newRender = await next();
    // The newer render answers first, the older one afterwards.
    newRender.answer.resolve(result('new'));
    const newWrap = await next();
    newWrap.answer.resolve('doc-new');
    await second;
    oldRender.answer.resolve(result('old'));
    await first;
    expect(sink.setResult.mock.calls).toEqual([[result('new')]]);
    expect(sink.setPreviewDocument.mock.calls).toEqual([['doc-new']]);
    expect(sink.setRendering.mock.calls.at(-1)).toEqual([false]);
  });

  it('drops the older wrap answer when a newer render started in between', async () => {
    const { renderer, sink, next } = setup();
    const first = renderer.render(inputs('old'), 't');
    (await next()).answer.resolve(result('old'));
    const oldWrap = await next();
    void renderer.render(inputs('new'), 't');
    await next();
    oldWrap.answer.resolve('doc-old');
    await first;
    expect(sink.setResult.mock.calls).toEqual([[result('old')]]);
    expect(sink.setPreviewDocument).not.toHaveBeenCalled();
    // The newer render still runs, so rendering stays set.
    expect(sink.setRendering.mock.calls).toEqual([[true], [true]]);
  });

  it.each([
    ['a missing local image', 'inline'],
    ['a rejected gzh_render', 'render'],
    ['a rejected gzh_wrap_preview', 'wrap'],
  ])('logs %s and keeps what earlier renders left', async (_name, where) => {
    const inline = async (m: string) => {
      if (where === 'inline') throw new Error('找不到本地图片：x');
      return m;
    };
    const { renderer, sink, logFailure, next } = setup(inline);
    const done = renderer.render(inputs('a'), 't');
    if (where !== 'inline') {
      const render = await next();
      if (where === 'render') render.answer.reject('bad args');
      else {
        render.answer.resolve(result('a'));
        (await next()).answer.reject('wrap failed');
      }
    }
    await done;
    expect(logFailure).toHaveBeenCalledTimes(1);
    expect(sink.setPreviewDocument).not.toHaveBeenCalled();
    expect(sink.setResult).toHaveBeenCalledTimes(where === 'wrap' ? 1 : 0);
    expect(sink.setRendering.mock.calls).toEqual([[true], [false]]);
  });

  // A render sent before the page was left: neither its answer nor its failure reaches the
  // page, so the page opened next shows no error of its own.
  it.each(['answers', 'fails'])('changes nothing after dispose when the render %s', async (end) => {
    const { renderer, sink, logFailure, next } = setup();
    const done = renderer.render(inputs('a'), 't');
    const render = await next();
    renderer.dispose();
    if (end === 'answers') render.answer.resolve(result('a'));
    else render.answer.reject('无法渲染');
    await done;
    expect(logFailure).not.toHaveBeenCalled();
    expect(sink.setResult).not.toHaveBeenCalled();
    expect(sink.setRendering.mock.calls).toEqual([[true]]);
  });
});
