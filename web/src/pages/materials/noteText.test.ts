// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { htmlToText } from './htmlText';
import { buildNotesMarkdown, groupByChapter, quoteLines } from './noteText';
import type { WeReadBook, WeReadNote } from './wereadApi';

describe('quoteLines', () => {
  it.each([
    ['one line', 'a', '> a'],
    ['each line quoted', 'a\nb', '> a\n> b'],
    ['blank line quoted too', 'a\n\nb', '> a\n> \n> b'],
    ['converted once more', '&lt;i&gt;x&lt;/i&gt; &amp;amp;', '> x &'],
  ])('%s', (_name, text, quoted) => {
    // The first conversion happens when the note is read; quoting converts again.
    expect(quoteLines(htmlToText(text))).toBe(quoted);
  });
});

const book = (title: string, author = ''): WeReadBook => ({
  bookId: 'b',
  title,
  author,
  noteCount: 0,
  reviewCount: 0,
  bookmarkCount: 0,
});

const highlight = (id: string, path: string[], text: string): WeReadNote => ({
  id,
  type: 'highlight',
  chapterPath: path,
  text,
});
const thought = (id: string, path: string[], text: string, own: string): WeReadNote => ({
  id,
  type: 'thought',
  chapterPath: path,
  text,
  thought: own,
});

describe('groupByChapter', () => {
  it('orders groups by their first note and keeps list order inside', () => {
    const notes = [
      highlight('1', ['二'], 'a'),
      highlight('2', ['一'], 'b'),
      highlight('3', ['二'], 'c'),
      highlight('4', ['', 'X'], 'd'),
    ];
    expect(groupByChapter(notes).map((g) => [g.key, g.notes.map((n) => n.id)])).toEqual([
      ['二', ['1', '3']],
      ['一', ['2']],
      [' / X', ['4']],
    ]);
  });
});

describe('buildNotesMarkdown', () => {
  it('writes the whole document', () => {
    const notes = [
      highlight('h1', ['第一章', '第一节'], '第一行\n第二行'),
      thought('t1', ['第一章', '第一节'], '原文', '我的\n看法'),
      thought('t2', ['我的想法与点评'], '', '只有想法'),
      highlight('h2', ['第一章', '第一节'], '同节'),
    ];
    expect(buildNotesMarkdown(book('书名', '作者甲'), notes)).toBe(
      [
        '# 书名：划线与笔记',
        '',
        '作者：作者甲',
        '',
        '## 第一章 / 第一节',
        '',
        '> 第一行',
        '> 第二行',
        '',
        '> 原文',
        '',
        '**我的想法：** 我的',
        '看法',
        '',
        '> 同节',
        '',
        '## 我的想法与点评',
        '',
        '**我的想法：** 只有想法',
        '',
      ].join('\n'),
    );
  });

  it('has no author line without an author, and keeps the untitled title', () => {
    expect(buildNotesMarkdown(book('未命名书籍'), [highlight('h', ['未分章节'], 'x')])).toBe(
      '# 未命名书籍：划线与笔记\n\n## 未分章节\n\n> x\n',
    );
  });

  it('reduces markup-like text when quoting', () => {
    expect(buildNotesMarkdown(book('B'), [highlight('h', ['C'], '<b>粗</b> & 细')])).toBe(
      '# B：划线与笔记\n\n## C\n\n> 粗 & 细\n',
    );
  });
});
