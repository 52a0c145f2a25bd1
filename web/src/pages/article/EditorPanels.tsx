import type { ArticleTexts } from './articleTexts';
import { checkRowStyle, inputStyle, sectionLabelStyle } from './articleStyles';

export type TabKey = 'markdown' | 'theme' | 'keyword' | 'author' | 'options';
export const TAB_KEYS: TabKey[] = ['markdown', 'theme', 'keyword', 'author', 'options'];

/** Five tabs of equal width over the editor column; a label too long for its tab wraps. */
export function TabBar({
  texts,
  current,
  onSelect,
}: {
  texts: ArticleTexts;
  current: TabKey;
  onSelect: (tab: TabKey) => void;
}) {
  return (
    <div
      role="tablist"
      className="article-tabs"
      style={{
        display: 'flex',
        background: 'var(--bg-secondary)',
        borderBottom: '1px solid var(--border)',
        flexShrink: 0,
      }}
    >
      {TAB_KEYS.map((key, index) => {
        const active = key === current;
        return (
          <button
            key={key}
            type="button"
            role="tab"
            data-tab={key}
            aria-selected={active}
            onClick={() => onSelect(key)}
            style={{
              flex: 1,
              minWidth: 0,
              fontSize: 13,
              padding: '8px 4px',
              background: 'transparent',
              border: 'none',
              borderBottom: active ? '2px solid var(--accent)' : '2px solid transparent',
              color: active ? 'var(--accent)' : 'var(--text-muted)',
              fontWeight: active ? 600 : 400,
              cursor: 'pointer',
              lineHeight: 1.25,
              overflowWrap: 'anywhere',
            }}
          >
            {texts.tabs[index]}
          </button>
        );
      })}
    </div>
  );
}

export function AuthorPanel({
  texts,
  author,
  bio,
  onAuthor,
  onBio,
}: {
  texts: ArticleTexts;
  author: string;
  bio: string;
  onAuthor: (value: string) => void;
  onBio: (value: string) => void;
}) {
  return (
    <>
      <div style={sectionLabelStyle}>{texts.author}</div>
      <input
        type="text"
        data-field="author"
        placeholder={texts.authorName}
        value={author}
        onChange={(e) => onAuthor(e.target.value)}
        style={inputStyle}
      />
      <input
        type="text"
        data-field="bio"
        placeholder={texts.bio}
        value={bio}
        onChange={(e) => onBio(e.target.value)}
        style={inputStyle}
      />
    </>
  );
}

export interface RenderOptionFlags {
  fullwidthPunct: boolean;
  autoNumber: boolean;
  toc: boolean;
}

export function OptionsPanel({
  texts,
  flags,
  onChange,
}: {
  texts: ArticleTexts;
  flags: RenderOptionFlags;
  onChange: (patch: Partial<RenderOptionFlags>) => void;
}) {
  const rows: [keyof RenderOptionFlags, string][] = [
    ['fullwidthPunct', texts.fullwidth],
    ['autoNumber', texts.numbering],
    ['toc', texts.toc],
  ];
  return (
    <>
      <div style={sectionLabelStyle}>{texts.options}</div>
      {rows.map(([key, label]) => (
        <label key={key} style={checkRowStyle}>
          <input
            type="checkbox"
            data-field={key}
            checked={flags[key]}
            onChange={(e) => onChange({ [key]: e.target.checked })}
          />
          {label}
        </label>
      ))}
    </>
  );
}
