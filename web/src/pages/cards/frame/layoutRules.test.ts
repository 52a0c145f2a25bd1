import { describe, expect, it } from 'vitest';
import type { CardCopy } from './cardTables';
import {
  chipsEntries,
  contrastEntries,
  extractFigures,
  layoutOf,
  numbersPlan,
  quoteEntries,
  statementOf,
} from './layoutRules';

const copy = (texts: string[], sections = 0, subtitle = ''): CardCopy => ({
  title: texts[0] ?? '标题',
  subtitle,
  sections: Array.from({ length: sections }, (_, i) => ({
    heading: texts[1 + 2 * i] ?? `标题${'一二三四五六'[i]}`,
    body: texts[2 + 2 * i] ?? '正文',
  })),
  footer: '',
});

describe('extractFigures', () => {
  const cases: [string, CardCopy, string[]][] = [
    [
      'in order, first occurrence kept',
      copy(['增长30%', '提升1.2倍', '到2024年', '再次30%'], 2),
      ['30%', '1.2', '2024'],
    ],
    ['a separator takes one digit run only', copy(['1,000,000 人']), ['1,000', '000']],
    ['decimal comma and point, percent', copy(['3.5 分与 12,5 与 80%']), ['3.5', '12,5', '80%']],
    ['full-width digits are no figures', copy(['１２３ 与 ４５％']), []],
    ['a lone separator stays out', copy(['第 7. 名，8,']), ['7', '8']],
    [
      'parts are joined with a space',
      { title: '12', subtitle: '34', sections: [{ heading: '5', body: '6' }], footer: '99' },
      ['12', '34', '5', '6'],
    ],
  ];
  it.each(cases)('%s', (_name, c, figures) => expect(extractFigures(c)).toEqual(figures));
});

describe('numbers layout', () => {
  it('takes the first figure as key figure and the next three as labels', () => {
    const plan = numbersPlan(copy(['30% 的人', '1.2', '2024 年', '30%'], 3), 64);
    expect(plan.keyFigure).toBe('30%');
    expect(plan.columns.map((c) => c.label)).toEqual(['1.2', '2024', '03']);
  });
  it('without digits shows the count and numbered columns', () => {
    const plan = numbersPlan(copy(['没有数字'], 4), 64);
    expect(plan.keyFigure).toBe('04');
    expect(plan.columns.map((c) => c.label)).toEqual(['01', '02', '03']);
    expect(plan.columns).toHaveLength(3);
  });
  it.each([
    [100, 260],
    [64, 233.6],
    [71.2, 259.88],
  ])('key figure at T = %d is %d px', (T, size) =>
    expect(numbersPlan(copy(['x'], 1), T).keyFigureSize).toBeCloseTo(size, 6),
  );
});

describe('entries of quote, contrast and chips', () => {
  const numbers = (entries: { number: string }[]) => entries.map((e) => e.number);
  it('quote lists sections 2 to 5 and drops the sixth', () => {
    const six = copy([], 6);
    expect(numbers(quoteEntries(six))).toEqual(['02', '03', '04', '05']);
    expect(quoteEntries(six).map((e) => e.section)).toEqual(six.sections.slice(1, 5));
    expect(quoteEntries(copy([], 1))).toEqual([]);
  });
  it('contrast repeats a single section as 02', () => {
    const one = copy([], 1);
    expect(contrastEntries(one)).toEqual([{ section: one.sections[0], number: '02' }]);
    expect(numbers(contrastEntries(copy([], 6)))).toEqual(['02', '03', '04', '05']);
    expect(numbers(contrastEntries(copy([], 3)))).toEqual(['02', '03']);
  });
  it('chips holds the first three sections', () => {
    expect(numbers(chipsEntries(copy([], 2)))).toEqual(['01', '02']);
    expect(numbers(chipsEntries(copy([], 5)))).toEqual(['01', '02', '03']);
  });
  it('the statement is the lead body, else the subtitle', () => {
    expect(statementOf(copy(['t', 'h', '正文甲'], 2, '副'))).toBe('正文甲');
    expect(statementOf(copy(['t'], 0, '副标题'))).toBe('副标题');
  });
  it.each([
    ['numbers', 'numbers'],
    ['quote', 'quote'],
    ['chips', 'chips'],
    ['contrast', 'contrast'],
    ['default', 'contrast'],
    ['nonsense', 'contrast'],
  ])('layout id %s is drawn as %s', (id, drawn) => expect(layoutOf(id)).toBe(drawn));
});
