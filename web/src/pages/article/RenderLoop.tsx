// The article's render loop: a render 350 ms after the page opened and after the last change of
// any render input. A component of its own that draws nothing, so that the inputs it reads render
// it alone.
import { useEffect } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { renderArticle, useArticleStore } from './articleStore';
import { useThemeStore } from './theme/themeStore';

/** Wait after the last change of a render input before the article is rendered. */
export const RENDER_DELAY_MS = 350;

export function RenderLoop({ previewTitle }: { previewTitle: string }) {
  const { text, annotationMode, aiKeywords, author, bio, flags } = useArticleStore(
    useShallow((s) => ({
      text: s.text,
      annotationMode: s.annotationMode,
      aiKeywords: s.aiKeywords,
      author: s.author,
      bio: s.bio,
      flags: s.flags,
    })),
  );
  const { themeId, themeRecord, edited } = useThemeStore(
    useShallow((s) => ({ themeId: s.themeId, themeRecord: s.themeRecord, edited: s.edited })),
  );
  useEffect(() => {
    const timer = window.setTimeout(() => {
      void renderArticle(
        {
          markdown: text,
          themeId,
          annotationMode,
          author,
          bio,
          fullwidthPunct: flags.fullwidthPunct,
          autoNumber: flags.autoNumber,
          toc: flags.toc,
          aiKeywords,
          themeEdited: edited,
          themeRecord,
        },
        previewTitle,
      );
    }, RENDER_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [
    text,
    themeId,
    annotationMode,
    aiKeywords,
    author,
    bio,
    flags,
    edited,
    themeRecord,
    previewTitle,
  ]);
  return null;
}
