import type { CSSProperties } from 'react';
import type { ArticleTexts } from './articleTexts';
import { buttonStyle, selectStyle } from './articleStyles';
import type { LineFormat } from './markdownEdits';

export type ToolAction =
  | { kind: 'wrap'; prefix: string; suffix: string; placeholder: string }
  | { kind: 'format'; format: LineFormat }
  | { kind: 'rule' };

interface Tool {
  glyph: string;
  tip: string;
  action: ToolAction;
  glyphStyle?: CSSProperties;
}

const wrap = (prefix: string, suffix: string, placeholder: string): ToolAction => ({
  kind: 'wrap',
  prefix,
  suffix,
  placeholder,
});

export const TOOLS: Tool[] = [
  {
    glyph: 'B',
    tip: '粗体',
    action: wrap('**', '**', '粗体文字'),
    glyphStyle: { fontWeight: 700 },
  },
  {
    glyph: 'I',
    tip: '斜体',
    action: wrap('*', '*', '斜体文字'),
    glyphStyle: { fontStyle: 'italic' },
  },
  {
    glyph: 'S',
    tip: '删除线',
    action: wrap('~~', '~~', '删除文字'),
    glyphStyle: { textDecoration: 'line-through' },
  },
  { glyph: '❯', tip: '引用', action: { kind: 'format', format: 'quote' } },
  { glyph: '•', tip: '无序列表', action: { kind: 'format', format: 'unordered' } },
  { glyph: '1.', tip: '有序列表', action: { kind: 'format', format: 'ordered' } },
  { glyph: '</>', tip: '行内代码', action: wrap('`', '`', '代码') },
  { glyph: '↗', tip: '链接', action: wrap('[', '](https://)', '链接文字') },
  { glyph: '—', tip: '分隔线', action: { kind: 'rule' } },
];

const toolButtonStyle: CSSProperties = {
  ...buttonStyle,
  width: 28,
  height: 28,
  padding: 0,
  display: 'inline-flex',
  alignItems: 'center',
  justifyContent: 'center',
};

/** The Markdown toolbar; the tool buttons keep the focus (and the selection) in the text area. */
export function MarkdownToolbar({
  texts,
  insertingImage,
  unsaved,
  onSave,
  onImport,
  onExport,
  onInsertImage,
  onTool,
}: {
  texts: ArticleTexts;
  insertingImage: boolean;
  /** The text differs from the stored draft. */
  unsaved: boolean;
  onSave: () => void;
  onImport: () => void;
  onExport: () => void;
  onInsertImage: () => void;
  onTool: (action: ToolAction) => void;
}) {
  return (
    <div
      className="markdown-toolbar"
      style={{ display: 'flex', flexWrap: 'wrap', gap: 6, alignItems: 'center' }}
    >
      <button type="button" data-action="save" onClick={onSave} style={buttonStyle}>
        {texts.save}
      </button>
      {unsaved && (
        <span
          className="article-unsaved"
          style={{ fontSize: 12, color: 'var(--accent)', whiteSpace: 'nowrap' }}
        >
          ● {texts.unsaved}
        </span>
      )}
      <button type="button" data-action="import" onClick={onImport} style={buttonStyle}>
        {texts.import}
      </button>
      <button type="button" data-action="export" onClick={onExport} style={buttonStyle}>
        {texts.export}
      </button>
      <button
        type="button"
        data-action="insertImage"
        disabled={insertingImage}
        onMouseDown={(event) => event.preventDefault()}
        onClick={onInsertImage}
        style={{ ...buttonStyle, opacity: insertingImage ? 0.5 : 1 }}
      >
        {insertingImage ? texts.insertingImage : texts.insertImage}
      </button>
      <span style={{ width: 1, height: 24, background: 'var(--border)' }} />
      <select
        data-action="format"
        aria-label={texts.format}
        value=""
        onChange={(event) => {
          const format = event.target.value as LineFormat;
          if (format) onTool({ kind: 'format', format });
        }}
        style={selectStyle}
      >
        <option value="" disabled>
          {texts.format}
        </option>
        <option value="body">{texts.body}</option>
        <option value="h1">{texts.h1}</option>
        <option value="h2">{texts.h2}</option>
        <option value="h3">{texts.h3}</option>
      </select>
      {TOOLS.map((tool) => (
        <button
          key={tool.tip}
          type="button"
          className="markdown-tool"
          title={tool.tip}
          aria-label={tool.tip}
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => onTool(tool.action)}
          style={toolButtonStyle}
        >
          <span style={tool.glyphStyle}>{tool.glyph}</span>
        </button>
      ))}
    </div>
  );
}
