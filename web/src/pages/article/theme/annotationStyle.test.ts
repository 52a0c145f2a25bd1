import { describe, expect, it } from 'vitest';
import type { ThemeMeta } from '../../../services/themeTypes';
import {
  annotationStyleCss,
  annotationStyleFromTheme,
  DEFAULT_ANNOTATION_STYLE,
} from './annotationStyle';

const ruvoGreen: ThemeMeta = {
  id: 'ruvo-green',
  name: '翡翠',
  primary: '#059669',
  light_bg: '#ECFDF5',
  light_tag: '#A7F3D0',
  dark_text: '#065F46',
  title_color: '#065F46',
  h1_font_size: 22,
  h1_font_weight: 800,
  h2_font_size: 19,
  h2_font_weight: 800,
  h3_font_size: 16,
  h3_font_weight: 800,
  body_font_size: 15,
  list_font_size: 15,
  quote_font_size: 16,
  tip_font_size: 14,
  body_color: '#374151',
  rule_color: '#A7F3D0',
  underline_css: 'border-bottom:2px solid #A7F3D0;font-weight:600;',
  minimal: false,
};

describe('annotationStyleFromTheme', () => {
  it('gives the default style for ruvo-green', () => {
    expect(annotationStyleFromTheme(ruvoGreen)).toEqual(DEFAULT_ANNOTATION_STYLE);
  });

  it.each([
    ['font-weight:500;', '#RULE', { underline: false, color: '#RULE', bold: false }],
    ['font-weight:700;', '#RULE', { underline: false, color: '#RULE', bold: true }],
    ['', '#RULE', { underline: false, color: '#RULE', bold: false }],
    ['color: red ;font-weight:600', '#RULE', { underline: false, color: 'red', bold: true }],
    [
      'border-bottom:1px dashed blue;color:#123456',
      '#RULE',
      { underline: true, color: '#123456', bold: false },
    ],
    // "color:" only counts at the start or right after ";".
    [
      'background-color:#fff;font-weight:600;',
      '#RULE',
      { underline: false, color: '#RULE', bold: true },
    ],
    ['; color:#abc', '#RULE', { underline: false, color: '#RULE', bold: false }],
    // The first "font-weight:" followed by digits decides.
    ['font-weight:bold;font-weight:650', '#RULE', { underline: false, color: '#RULE', bold: true }],
  ])('%j', (css, rule, style) => {
    expect(
      annotationStyleFromTheme({ ...ruvoGreen, underline_css: css, rule_color: rule }),
    ).toEqual(style);
  });
});

describe('annotationStyleCss', () => {
  it.each([
    [
      { underline: true, color: '#A7F3D0', bold: true },
      'border-bottom:2px solid #A7F3D0;color:#A7F3D0;font-weight:700;',
    ],
    [{ underline: false, color: 'tomato', bold: false }, 'color:tomato;font-weight:400;'],
  ])('%j', (style, css) => {
    expect(annotationStyleCss(style)).toBe(css);
    expect(annotationStyleFromTheme({ ...ruvoGreen, underline_css: css })).toEqual(style);
  });
});
