// The theme catalogue as the command layer answers it, for tests of the card kit.
import type { ThemeMeta, ThemeSummary } from '../services/themeTypes';

export const THEME_LIST: ThemeSummary[] = [
  ['ruvo-green', '翡翠', '#059669'],
  ['red-white', '朱红', '#DC2626'],
  ['graphite-minimal', '石墨', '#52525B'],
  ['zen-whitespace', '灰绿', '#4A5D52'],
  ['ruvo-ticket', '碧绿', '#059669'],
  ['olive-journal', '墨橙', '#1e1f23'],
  ['tavin-white-porcelain', '白瓷', '#0066CC'],
  ['tavin-blueprint', '蓝图', '#533AFD'],
  ['tavin-purple-line', '紫线', '#5E6AD2'],
  ['tavin-ink-line', '墨线', '#000000'],
  ['tavin-clay', '陶土', '#CC785C'],
  ['tavin-rice-paper', '宣纸', '#5645D4'],
  ['tavin-red-annotation', '朱批', '#E3120B'],
  ['tavin-apricot-paper', '杏纸', '#990F3D'],
  ['tavin-plain-paper', '素纸', '#111111'],
  ['tavin-fluorite', '萤石', '#B7FF3C'],
  ['tavin-neon', '霓虹', '#E6007A'],
  ['tavin-orange-clay', '橙陶', '#F24E1E'],
  ['tavin-cinnabar', '朱砂', '#C91010'],
  ['tavin-gold-foil', '金箔', '#B88A45'],
  ['tavin-bamboo-slip', '竹简', '#756044'],
  ['tavin-green-letter', '青笺', '#2F6F5E'],
].map(([id, name, primary]) => ({ id, name, primary }));

export const RUVO_GREEN: ThemeMeta = {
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

/** A detail record for a listed theme: its primary, with distinct made-up other colours. */
export function themeDetail(summary: ThemeSummary, index: number): ThemeMeta {
  if (summary.id === RUVO_GREEN.id) return RUVO_GREEN;
  const hex = (n: number) => `#${n.toString(16).padStart(6, '0').toUpperCase()}`;
  return {
    ...RUVO_GREEN,
    id: summary.id,
    name: summary.name,
    primary: summary.primary,
    light_bg: hex(0xf0f0f0 + index),
    title_color: hex(0x101010 + index),
    body_color: hex(0x404040 + index),
  };
}
