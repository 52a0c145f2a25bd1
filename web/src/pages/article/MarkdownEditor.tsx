// The article's Markdown text area. It alone reads the text, so a key press renders it alone; and
// it is laid out on its own (strict containment): without that, each key laid the whole page out
// again, the preview frame's long document included, and a fast typist's keys queued up behind.
import { forwardRef } from 'react';
import { setText, useArticleStore } from './articleStore';

export const MarkdownEditor = forwardRef<HTMLTextAreaElement>(function MarkdownEditor(_props, ref) {
  const text = useArticleStore((s) => s.text);
  return (
    <textarea
      ref={ref}
      className="article-markdown"
      spellCheck={false}
      value={text}
      onChange={(event) => setText(event.target.value)}
      style={{
        flex: 1,
        minHeight: 200,
        contain: 'strict',
        fontFamily: 'var(--font-mono)',
        fontSize: 13,
        lineHeight: 1.6,
        padding: 12,
        border: 'none',
        resize: 'none',
        outline: 'none',
        background: 'var(--bg-secondary)',
        color: 'var(--text-primary)',
      }}
    />
  );
});
