import { useCallback, useEffect, useRef, useState } from 'react';
import { invokeCommand } from '../../../bridge/commands';
import { DEFAULT_THEME_ID, type ThemeMeta, type ThemeSummary } from '../themeTypes';
import {
  annotationStyleCss,
  annotationStyleFromTheme,
  DEFAULT_ANNOTATION_STYLE,
  type AnnotationStyle,
} from './annotationStyle';

function isThemeRecord(value: unknown): value is ThemeMeta {
  return typeof value === 'object' && value !== null && typeof (value as ThemeMeta).id === 'string';
}

export interface ThemeState {
  themeList: ThemeSummary[];
  themeDetails: Record<string, ThemeMeta>;
  themeId: string;
  themeRecord: ThemeMeta | null;
  edited: boolean;
  annotationStyle: AnnotationStyle;
  chooseTheme: (id: string) => void;
  editTheme: (patch: Partial<ThemeMeta>) => void;
  resetThemeEdits: () => void;
  changeAnnotationStyle: (patch: Partial<AnnotationStyle>) => void;
}

/** The theme side of the article page: list, details, chosen record with edits. */
export function useThemeState(): ThemeState {
  const [themeList, setThemeList] = useState<ThemeSummary[]>([]);
  const [themeDetails, setThemeDetails] = useState<Record<string, ThemeMeta>>({});
  const [themeId, setThemeId] = useState(DEFAULT_THEME_ID);
  const [themeRecord, setThemeRecord] = useState<ThemeMeta | null>(null);
  const [edited, setEdited] = useState(false);
  const [annotationStyle, setAnnotationStyle] = useState(DEFAULT_ANNOTATION_STYLE);
  // Only the answer of the newest record request for the chosen id is taken.
  const recordRequest = useRef(0);
  const mounted = useRef(true);
  useEffect(() => () => void (mounted.current = false), []);

  useEffect(() => {
    invokeCommand<ThemeSummary[]>('list_themes').then(
      (list) => {
        if (!mounted.current || !Array.isArray(list)) return;
        setThemeList(list);
        if (list.length > 0) setThemeId((id) => (list.some((t) => t.id === id) ? id : list[0].id));
        Promise.all(list.map((t) => invokeCommand<unknown>('get_theme_detail', { themeId: t.id }))).then(
          (answers) => {
            if (!mounted.current) return;
            const details: Record<string, ThemeMeta> = {};
            for (const answer of answers) if (isThemeRecord(answer)) details[answer.id] = answer;
            setThemeDetails(details);
          },
          () => undefined,
        );
      },
      () => undefined,
    );
  }, []);

  const requestRecord = useCallback((id: string, deriveStyle: boolean) => {
    const request = ++recordRequest.current;
    invokeCommand<unknown>('get_theme_detail', { themeId: id }).then(
      (answer) => {
        if (!mounted.current || request !== recordRequest.current) return;
        const record = isThemeRecord(answer) ? answer : null;
        setThemeRecord(record);
        if (record && deriveStyle) setAnnotationStyle(annotationStyleFromTheme(record));
        setEdited(false);
      },
      () => undefined,
    );
  }, []);

  useEffect(() => requestRecord(themeId, true), [themeId, requestRecord]);

  const editTheme = useCallback((patch: Partial<ThemeMeta>) => {
    setThemeRecord((record) => (record ? { ...record, ...patch } : record));
    setEdited(true);
  }, []);

  const resetThemeEdits = useCallback(() => {
    setEdited(false);
    requestRecord(themeId, false);
  }, [themeId, requestRecord]);

  const changeAnnotationStyle = useCallback(
    (patch: Partial<AnnotationStyle>) => {
      const next = { ...annotationStyle, ...patch };
      setAnnotationStyle(next);
      editTheme({ underline_css: annotationStyleCss(next), rule_color: next.color });
    },
    [annotationStyle, editTheme],
  );

  return {
    themeList,
    themeDetails,
    themeId,
    themeRecord,
    edited,
    annotationStyle,
    chooseTheme: setThemeId,
    editTheme,
    resetThemeEdits,
    changeAnnotationStyle,
  };
}
