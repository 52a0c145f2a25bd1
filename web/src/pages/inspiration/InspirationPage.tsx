// The inspiration page: a home view over the star field while the conversation is empty, then
// the conversation with the composer below; a history panel of saved sessions.
import { useHidesNativeTooltip } from '../../bridge/nativeTooltip';
import {
  Suspense,
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ComponentType,
  type KeyboardEvent,
} from 'react';
import { flushSync } from 'react-dom';
import { AiUsageMark } from '../../components/AiUsageMark';
import { currentAppTexts } from '../../i18n/appTexts';
import { useLang } from '../../i18n/langStore';
import { useConfigStore } from '../../store/configStore';
import { ALL, NONE, historyRowText, historyRows, modelEntries } from './chatLogic';
import { chatPage } from './chatPageStore';
import { useChatHistoryStore, useKnowledgeStore, useSkillStore } from './chatStores';
import { SupportStar } from '../../dialogs/tip/SupportStar';
import { afterNextFrame } from '../../services/afterNextFrame';
import { DeepSpaceBackground, fieldStandsStill } from './DeepSpaceBackground';
import { StillFrost } from './StillFrost';
import { MessageView } from './messageChunk';
import './inspiration.css';

/** What the home view hands to the layer of the flying star that opens the tip dialog. */
export interface HomeStarLayerProps {
  onOpenTip: () => void;
  /**
   * The layer shows its hint from its first frame and tells when that changes; the centre
   * column sits lower while it shows.
   */
  onHintChange: (shown: boolean) => void;
}

export interface InspirationPageProps {
  entityId?: string;
  onOpenTip: () => void;
  /** The star layer of the home view: the flying star that opens the tip dialog. */
  starLayer?: ComponentType<HomeStarLayerProps>;
}

const CATEGORIES = [
  {
    icon: '✦',
    zh: { label: '内容创作', chips: ['公众号文章', '爆款标题', '内容润色', '选题策划'] },
    en: {
      label: 'Writing',
      chips: ['WeChat article', 'Catchy titles', 'Polish content', 'Topic planning'],
    },
  },
  {
    icon: '▤',
    zh: { label: '信息整理', chips: ['提炼摘要', '整理大纲', '改写成卡片', '生成行动清单'] },
    en: {
      label: 'Organize',
      chips: ['Summarize', 'Build an outline', 'Turn into cards', 'Create action items'],
    },
  },
  {
    icon: '◈',
    zh: { label: '创意灵感', chips: ['头脑风暴', '换个角度', '创意文案', '视觉卡片构思'] },
    en: {
      label: 'Ideation',
      chips: ['Brainstorm', 'Find a new angle', 'Creative copy', 'Visual card ideas'],
    },
  },
] as const;

const pick = (lang: string, zh: string, en: string) => (lang === 'zh' ? zh : en);

function Composer() {
  const t = currentAppTexts().copilot;
  const lang = useLang();
  const composer = chatPage.useStore((s) => s.composer);
  const streaming = chatPage.useStore((s) => s.streaming);
  const skillSelection = chatPage.useStore((s) => s.skillSelection);
  const knowledgeSelection = chatPage.useStore((s) => s.knowledgeSelection);
  const modelSelection = chatPage.useStore((s) => s.modelSelection);
  const skills = useSkillStore((s) => s.skills);
  const docs = useKnowledgeStore((s) => s.docs);
  const llmConfig = useConfigStore((s) => s.llmConfig);
  const providerConfigs = useConfigStore((s) => s.providerConfigs);
  const entries = useMemo(
    () => modelEntries({ llmConfig, providerConfigs }),
    [llmConfig, providerConfigs],
  );

  useEffect(() => chatPage.fitModelSelection(), [entries, modelSelection]);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      void chatPage.send();
    }
  };

  return (
    <div className="chat-composer">
      <textarea
        className="chat-input"
        rows={3}
        value={composer}
        disabled={streaming}
        placeholder={pick(
          lang,
          '今天想创作什么？输入主题、粘贴素材或直接提问',
          'What would you like to create? Add a topic, paste material, or ask a question',
        )}
        onChange={(event) => chatPage.setComposer(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <div className="chat-controls">
        <select
          className="chat-select chat-skill"
          title={t.skill}
          value={skillSelection}
          onChange={(event) => chatPage.setSkillSelection(event.target.value)}
        >
          <option value={ALL}>✦ {t.allSkills}</option>
          <option value={NONE}>✦ {t.noSkill}</option>
          {skills.map((skill, index) => (
            <option key={`${index}:${skill.name}`} value={skill.name}>
              {skill.name}
            </option>
          ))}
        </select>
        <select
          className="chat-select chat-knowledge"
          title={t.knowledge}
          value={knowledgeSelection}
          onChange={(event) => chatPage.setKnowledgeSelection(event.target.value)}
        >
          <option value={ALL}>▣ {t.allKnowledge}</option>
          <option value={NONE}>▣ {t.noKnowledge}</option>
          {docs.map((doc, index) => (
            <option key={`${index}:${doc.id}`} value={doc.id}>
              {doc.title}
            </option>
          ))}
        </select>
        <span className="chat-gap" />
        <select
          className="chat-select chat-model"
          title={t.model}
          value={modelSelection}
          onChange={(event) => chatPage.setModelSelection(event.target.value)}
        >
          {entries.length === 0 && <option value="">{t.noModels}</option>}
          {entries.map((entry) => (
            <option key={entry.value} value={entry.value}>
              {entry.model}
            </option>
          ))}
        </select>
        {streaming ? (
          <button type="button" className="chat-stop" title={t.stop} onClick={chatPage.stop}>
            ■
          </button>
        ) : (
          <button
            type="button"
            className="chat-send ai-action-button"
            title={`${t.send} · ${pick(lang, '使用 AI 大模型', 'Uses an AI model')}`}
            disabled={composer.trim() === ''}
            onClick={() => void chatPage.send()}
          >
            <AiUsageMark lang={lang} />
            <span className="chat-send-arrow">↑</span>
          </button>
        )}
      </div>
    </div>
  );
}

function HomeView({
  onOpenTip,
  starLayer: StarLayer,
}: Pick<InspirationPageProps, 'onOpenTip' | 'starLayer'>) {
  const lang = useLang();
  const category = chatPage.useStore((s) => s.category);
  // The column is in its place from the first frame: no move while the page comes up.
  const [hintShown, setHintShown] = useState(StarLayer !== undefined);
  // The blurs come once the first frame is drawn: a backdrop blur makes the web view composite,
  // and on a new profile it compiles the compositor's shaders before it draws that frame. Over a
  // still field the page draws them itself (StillFrost) once the field's frame is there: before,
  // they would blur the bare background for nothing.
  const [drawn, setDrawn] = useState(false);
  useEffect(() => afterNextFrame(() => setDrawn(true)), []);
  const [still] = useState(fieldStandsStill);
  const [frame, setFrame] = useState<{ canvas: HTMLCanvasElement; count: number } | null>(null);
  // The frost is rendered and painted at once, in the task that drew the field's frame, so
  // that the two come in the same frame; else the controls changed their look a frame later.
  const onStillFrame = useCallback(
    (canvas: HTMLCanvasElement) =>
      flushSync(() => setFrame((last) => ({ canvas, count: (last?.count ?? 0) + 1 }))),
    [],
  );
  const texts = CATEGORIES.map((entry) => ({
    icon: entry.icon,
    ...(lang === 'zh' ? entry.zh : entry.en),
  }));
  return (
    <div
      className={`chat-home${drawn ? ' chat-home-drawn' : ''}${still ? ' chat-home-still' : ''}`}
    >
      <DeepSpaceBackground onStillFrame={onStillFrame} />
      {still && frame && (
        <>
          <StillFrost radius={18} selector=".chat-composer" frame={frame} />
          <StillFrost radius={8} selector=".chat-category, .chat-chip" frame={frame} />
        </>
      )}
      {StarLayer && <StarLayer onOpenTip={onOpenTip} onHintChange={setHintShown} />}
      <div className={`chat-home-column${hintShown ? ' with-hint' : ''}`}>
        <div className="chat-eyebrow">QUORVEL</div>
        <h1 className="chat-heading">{pick(lang, '灵感，从这里开始', 'Start with an idea')}</h1>
        <p className="chat-subtitle">
          {pick(lang, '你的智能内容创作伙伴', 'Your intelligent publishing partner')}
        </p>
        <div className="chat-categories">
          {texts.map((entry, index) => (
            <button
              key={entry.icon}
              type="button"
              className={`chat-category${index === category ? ' chosen' : ''}`}
              aria-pressed={index === category}
              onClick={() => chatPage.setCategory(index)}
            >
              <span className="chat-category-icon">{entry.icon}</span>
              {entry.label}
            </button>
          ))}
        </div>
        <div className="chat-chips">
          {texts[category]?.chips.map((chip) => (
            <button
              key={chip}
              type="button"
              className="chat-chip"
              onClick={() => chatPage.setComposer(chip)}
            >
              {chip}
            </button>
          ))}
        </div>
        <Composer />
      </div>
    </div>
  );
}

function ConversationView() {
  const messages = chatPage.useStore((s) => s.messages);
  const streaming = chatPage.useStore((s) => s.streaming);
  const streamingText = chatPage.useStore((s) => s.streamingText);
  const end = useRef<HTMLDivElement>(null);

  useEffect(() => {
    end.current?.scrollIntoView?.({ behavior: 'smooth', block: 'end' });
  }, [messages, streamingText]);

  const last = messages.length - 1;
  return (
    <div className="chat-conversation">
      <div className="chat-scroll">
        <div className="chat-messages">
          <Suspense fallback={null}>
            {messages.map((message, index) => (
              <MessageView
                key={index}
                role={message.role}
                content={message.content}
                onRedo={
                  index === last && message.role === 'assistant' && !streaming
                    ? () => void chatPage.redo()
                    : undefined
                }
              />
            ))}
            {streaming && streamingText !== '' && (
              <MessageView role="assistant" content={streamingText} streaming />
            )}
          </Suspense>
          <div ref={end} className="chat-end" />
        </div>
      </div>
      <div className="chat-bottom">
        <Composer />
      </div>
    </div>
  );
}

function HistoryPanel() {
  const t = currentAppTexts().copilot;
  // The history button's tool tip would stay drawn over the panel it opened.
  useHidesNativeTooltip();
  const sessions = useChatHistoryStore((s) => s.sessions);
  const rows = historyRows(sessions, null);
  return (
    <div className="chat-history" role="dialog" aria-label={t.historyTitle}>
      <div className="chat-history-head">
        <span>{t.historyTitle}</span>
        <button type="button" className="chat-history-close" onClick={chatPage.closeHistory}>
          ✕
        </button>
      </div>
      {rows.length === 0 ? (
        <div className="chat-history-empty">{t.noHistory}</div>
      ) : (
        rows.map((session) => (
          <button
            key={session.id}
            type="button"
            className="chat-history-row"
            onClick={() => chatPage.openSession(session)}
          >
            <span className="chat-history-text">{historyRowText(session)}</span>
            <span className="chat-history-time">
              {new Date(session.updatedAt).toLocaleString()}
            </span>
          </button>
        ))
      )}
    </div>
  );
}

export function InspirationPage({ onOpenTip, starLayer = SupportStar }: InspirationPageProps) {
  // Every mount starts empty; leaving discards what was shown (saved sessions stay).
  useState(chatPage.resetChatPage);
  useEffect(() => chatPage.resetChatPage, []);
  const t = currentAppTexts().copilot;
  const empty = chatPage.useStore((s) => s.messages.length === 0);
  const historyOpen = chatPage.useStore((s) => s.historyOpen);

  return (
    <div className="page-frame chat-page" data-page="inspiration">
      {empty ? <HomeView onOpenTip={onOpenTip} starLayer={starLayer} /> : <ConversationView />}
      <div className="chat-top-buttons">
        <button
          type="button"
          className="chat-top-button chat-history-button"
          title={t.history}
          onClick={chatPage.toggleHistory}
        >
          ◷
        </button>
        <button
          type="button"
          className="chat-top-button chat-new"
          title={t.newSession}
          onClick={chatPage.newChat}
        >
          ＋
        </button>
      </div>
      {historyOpen && <HistoryPanel />}
    </div>
  );
}
