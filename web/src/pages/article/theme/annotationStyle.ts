import type { ThemeMeta } from '../../../services/themeTypes';

/** How emphasised keywords look: bottom border, colour, weight 700 or 400. */
export interface AnnotationStyle {
  underline: boolean;
  color: string;
  bold: boolean;
}

export const DEFAULT_ACCENT = '#A7F3D0';

export const DEFAULT_ANNOTATION_STYLE: AnnotationStyle = {
  underline: true,
  color: DEFAULT_ACCENT,
  bold: true,
};

/** The style a theme's `underline_css` describes; its colour falls back to `rule_color`. */
export function annotationStyleFromTheme(theme: ThemeMeta): AnnotationStyle {
  const css = theme.underline_css;
  const color = /(?:^|;)color:([^;]*)/.exec(css)?.[1].trim();
  const weight = /font-weight:(\d+)/.exec(css)?.[1];
  return {
    underline: css.includes('border-bottom:'),
    color: color ?? theme.rule_color,
    bold: (weight === undefined ? 400 : Number(weight)) >= 600,
  };
}

/** The `underline_css` of a style, e.g. "border-bottom:2px solid #A7F3D0;color:#A7F3D0;font-weight:700;". */
export function annotationStyleCss(style: AnnotationStyle): string {
  const parts: string[] = [];
  if (style.underline) parts.push(`border-bottom:2px solid ${style.color}`);
  parts.push(`color:${style.color}`);
  parts.push(`font-weight:${style.bold ? 700 : 400}`);
  return `${parts.join(';')};`;
}
