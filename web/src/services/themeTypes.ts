/** One article theme as the back end describes it; the 21 fields in their order. */
export interface ThemeMeta {
  id: string;
  name: string;
  primary: string;
  light_bg: string;
  light_tag: string;
  dark_text: string;
  title_color: string;
  h1_font_size: number;
  h1_font_weight: number;
  h2_font_size: number;
  h2_font_weight: number;
  h3_font_size: number;
  h3_font_weight: number;
  body_font_size: number;
  list_font_size: number;
  quote_font_size: number;
  tip_font_size: number;
  body_color: string;
  rule_color: string;
  underline_css: string;
  minimal: boolean;
}

export interface ThemeSummary {
  id: string;
  name: string;
  primary: string;
}

export interface GzhRenderResult {
  html: string;
  errors: string[];
  warnings: string[];
  leaf_count: number;
}

export const DEFAULT_THEME_ID = 'ruvo-green';
