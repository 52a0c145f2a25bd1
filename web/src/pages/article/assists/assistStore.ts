// State and actions of the article page's AI assists (titles, keywords, tags) and their shared
// model choice. Nothing is persisted. One opening of the article page is one session; a reply
// that comes after the page closed, or after the article was reset, changes nothing. The
// actions read the store and the article when they run, so edits made meanwhile are kept.
import { create } from 'zustand';
import type { Lang } from '../../../i18n/langStore';
import type { ChatChunk, ChatMessage } from '../../../services/model';
import type { ConfigFields } from '../../../store/configStore';
import { failureMessage } from '../../../services/failureText';
import { createPageSession, type SessionTicket } from '../../../store/pageSession';
import { keywordSystemPrompt, tagSystemPrompt, titleSystemPrompt } from './assistPrompts';
import { enAssistTexts, zhAssistTexts, type AssistTexts } from './assistTexts';
import { markdownToPlainText, pickKeywords } from './keywordReply';
import { checkModelChoice, modelGroups, NO_CHOICE, type ModelGroup } from './modelGroups';
import {
  articleContent,
  cleanTags,
  parseTagReply,
  splitTagInput,
  writeTagsBlock,
} from './tagsBlock';
import {
  parseTitleReply,
  replaceMainHeading,
  TitleReplyError,
  type TitleCandidate,
} from './titleReply';

export const DEFAULT_EXTRA_INSTRUCTION =
  '优先选择能代表文章核心观点、且在正文中原样出现的短语；避免标题、泛化词和重复表达。';

export interface AssistState {
  /** The offered models, derived from the provider settings. */
  groups: ModelGroup[];
  /** The chosen provider and model; empty when there is none. */
  provider: string;
  model: string;
  extraInstruction: string;
  /** Whether the keyword result line is shown. */
  resultShown: boolean;
  titleCandidates: TitleCandidate[];
  /** The tags last written. */
  tags: string[];
  tagInput: string;
  titlesBusy: boolean;
  keywordsBusy: boolean;
  tagsBusy: boolean;
  pickerOpen: boolean;
}

type BusyFlag = 'titlesBusy' | 'keywordsBusy' | 'tagsBusy';

function initialState(): AssistState {
  return {
    groups: [],
    ...NO_CHOICE,
    extraInstruction: DEFAULT_EXTRA_INSTRUCTION,
    resultShown: false,
    titleCandidates: [],
    tags: [],
    tagInput: '',
    titlesBusy: false,
    keywordsBusy: false,
    tagsBusy: false,
    pickerOpen: false,
  };
}

/** The provider settings, read and watched (the config store fits). */
export interface SettingsSource {
  getState(): Pick<ConfigFields, 'llmConfig' | 'providerConfigs'>;
  subscribe(listener: () => void): () => void;
}

/** What the open article page provides to the assists. */
export interface AssistDeps {
  chat: (
    messages: ChatMessage[],
    system?: string,
    model?: string,
    provider?: string,
  ) => AsyncIterable<ChatChunk>;
  settings: SettingsSource;
  lang: () => Lang;
  /** The article's Markdown as it is now. */
  text: () => string;
  setText: (markdown: string) => void;
  /** Replaces the AI keyword list and sets the annotation mode `ai`. */
  setAiKeywords: (keywords: string[]) => void;
  /** Shows the page's message box. */
  showMessage: (message: string) => void;
}

export const assistTextsFor = (lang: Lang): AssistTexts =>
  lang === 'zh' ? zhAssistTexts : enAssistTexts;

interface Run {
  deps: AssistDeps;
  /** The article as it was when the action started. */
  text: string;
  lang: Lang;
  provider: string;
  model: string;
  /** The page is still open and the article was not reset. */
  live: () => boolean;
  /** The opening of the page the action began in. */
  page: SessionTicket<AssistState>;
}

/**
 * The assists' store and actions. The open article page hands its own dependencies to each
 * opening; one opening is one session, and the article's text between two resets is another.
 */
export function createAssists() {
  const useStore = create<AssistState>(() => initialState());
  const get = useStore.getState;
  const set = useStore.setState;
  const page = createPageSession<AssistState>(set);
  // Each reset of the article ends its session: replies under way drop, busy flags still clear.
  const article = createPageSession<AssistState>(set);
  let deps: AssistDeps | null = null;

  function syncModelChoice(settings: SettingsSource): void {
    const { providerConfigs, llmConfig } = settings.getState();
    const groups = modelGroups(providerConfigs);
    const state = get();
    const choice = checkModelChoice(state, groups, llmConfig);
    const patch: Partial<AssistState> = {};
    if (JSON.stringify(groups) !== JSON.stringify(state.groups)) patch.groups = groups;
    if (choice.provider !== state.provider || choice.model !== state.model)
      Object.assign(patch, choice);
    if (Object.keys(patch).length > 0) set(patch);
  }

  /**
   * Opens the assists for one opening of the article page: fresh state, the model choice derived
   * from the settings and checked again on every change. Returns the closing function.
   */
  function openAssistSession(sessionDeps: AssistDeps): () => void {
    const opening = page.open();
    deps = sessionDeps;
    set(initialState(), true);
    syncModelChoice(sessionDeps.settings);
    const unsubscribe = sessionDeps.settings.subscribe(() => {
      if (opening.live()) syncModelChoice(sessionDeps.settings);
    });
    return () => {
      unsubscribe();
      if (!opening.live()) return;
      page.end();
      deps = null;
      set(initialState(), true);
    };
  }

  /** The article reset: no candidates, no tags, the result line hidden; replies under way drop. */
  function resetAssists(): void {
    article.end();
    set({ titleCandidates: [], tags: [], tagInput: '', resultShown: false });
  }

  const setExtraInstruction = (extraInstruction: string) => set({ extraInstruction });
  const setTagInput = (tagInput: string) => set({ tagInput });
  const openModelPicker = () => set({ pickerOpen: true });
  const closeModelPicker = () => set({ pickerOpen: false });
  const chooseModel = (provider: string, model: string) =>
    set({ provider, model, pickerOpen: false });

  /** The common start: the article and a model are needed; sets the busy flag. */
  function begin(flag: BusyFlag): Run | null {
    const current = deps;
    if (!current || get()[flag]) return null;
    const { provider, model } = get();
    const text = current.text();
    const lang = current.lang();
    const texts = assistTextsFor(lang);
    if (text.trim() === '') {
      current.showMessage(texts.articleRequired);
      return null;
    }
    if (provider === '' || model === '') {
      current.showMessage(texts.modelRequired);
      return null;
    }
    set({ [flag]: true });
    const opening = page.current();
    const unchanged = article.current();
    return {
      deps: current,
      text,
      lang,
      provider,
      model,
      live: () => opening.live() && unchanged.live(),
      page: opening,
    };
  }

  function finish(run: Run, flag: BusyFlag): void {
    run.page.setIn({ [flag]: false });
  }

  /** Messages are worded in the language shown when they appear. */
  function report(run: Run, message: (texts: AssistTexts) => string): void {
    if (run.live()) run.deps.showMessage(message(assistTextsFor(run.deps.lang())));
  }

  /** The model's whole reply: the content of every streamed item; `heard` learns each piece. */
  async function ask(
    run: Run,
    system: string,
    content: string,
    heard?: (piece: string) => void,
  ): Promise<string> {
    let reply = '';
    for await (const chunk of run.deps.chat(
      [{ role: 'user', content }],
      system,
      run.model,
      run.provider,
    )) {
      if (chunk.content) {
        reply += chunk.content;
        heard?.(chunk.content);
      }
    }
    return reply;
  }

  /** The generate button: up to five ranked titles from the article without its tags block. */
  async function generateTitles(): Promise<void> {
    const run = begin('titlesBusy');
    if (!run) return;
    set({ titleCandidates: [] });
    try {
      const reply = await ask(run, titleSystemPrompt(run.lang), articleContent(run.text));
      if (!run.live()) return;
      const candidates = parseTitleReply(reply);
      if (candidates.length === 0) report(run, (t) => t.invalidTitles);
      else set({ titleCandidates: candidates });
    } catch (error) {
      const detail = error instanceof TitleReplyError ? error.message : failureMessage(error);
      report(run, (t) => `${t.titleFailed}: ${detail}`);
    } finally {
      finish(run, 'titlesBusy');
    }
  }

  /** A candidate's apply button: the title replaces the main heading of the text as it is now. */
  function applyTitle(title: string): void {
    deps?.setText(replaceMainHeading(deps.text(), title));
  }

  /** The run button: one to three phrases of the article, matched against it as it was. */
  async function runKeywordAnnotation(): Promise<void> {
    const run = begin('keywordsBusy');
    if (!run) return;
    set({ resultShown: false });
    let heard = false;
    try {
      const system = keywordSystemPrompt(run.lang, get().extraInstruction);
      const reply = await ask(run, system, run.text, () => {
        heard = true;
      });
      if (!run.live()) return;
      const keywords = pickKeywords(reply, markdownToPlainText(run.text));
      set({ resultShown: true });
      run.deps.setAiKeywords(keywords);
    } catch (error) {
      if (heard && run.live()) set({ resultShown: true });
      report(run, (t) => `${t.annotateFailed}: ${failureMessage(error)}`);
    } finally {
      finish(run, 'keywordsBusy');
    }
  }

  /** Writes `list` as the tags block at the end of the article as it is now. */
  function applyTags(list: string[]): void {
    const current = deps;
    if (!current) return;
    const tags = cleanTags(list);
    set({ tags, tagInput: tags.join('、') });
    current.setText(writeTagsBlock(current.text(), tags));
  }

  /** The update button: the tag input's pieces as the tags block. */
  function updateTagsFromInput(): void {
    applyTags(splitTagInput(get().tagInput));
  }

  /** The extract button: up to five tags from the article without its tags block. */
  async function extractTags(): Promise<void> {
    const run = begin('tagsBusy');
    if (!run) return;
    try {
      const reply = await ask(run, tagSystemPrompt(run.lang), articleContent(run.text));
      if (!run.live()) return;
      const tags = parseTagReply(reply);
      if (tags.length === 0) report(run, (t) => t.invalidTags);
      else applyTags(tags);
    } catch (error) {
      report(run, (t) => `${t.tagsFailed}: ${failureMessage(error)}`);
    } finally {
      finish(run, 'tagsBusy');
    }
  }

  return {
    useStore,
    openAssistSession,
    resetAssists,
    setExtraInstruction,
    setTagInput,
    openModelPicker,
    closeModelPicker,
    chooseModel,
    generateTitles,
    applyTitle,
    runKeywordAnnotation,
    applyTags,
    updateTagsFromInput,
    extractTags,
  };
}

export const assists = createAssists();
