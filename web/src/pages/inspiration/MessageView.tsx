// One message of the conversation: Markdown (raw HTML as text, links to the system browser,
// remote images as links), the think box of an assistant message, and the copy and redo actions of the last answer.
import { memo, useEffect, useRef, useState, type MouseEvent, type ReactNode } from 'react';
import ReactMarkdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { AiUsageMark } from '../../components/AiUsageMark';
import { currentAppTexts } from '../../i18n/appTexts';
import { useLang } from '../../i18n/langStore';
import { splitThink } from './chatLogic';

/** An https link leaves for the system browser; any other link does nothing. */
function MessageLink({ href, children }: { href?: string; children?: ReactNode }) {
  const external = typeof href === 'string' && /^https:\/\//i.test(href);
  const onClick = (event: MouseEvent<HTMLAnchorElement>) => {
    if (!external) event.preventDefault();
  };
  return (
    <a href={href} target="_blank" rel="noopener noreferrer" onClick={onClick}>
      {children}
    </a>
  );
}

/** Whether an image address is one of the program's own pictures, which loads nothing remote. */
function isOwnPicture(src: string | undefined): boolean {
  if (typeof src !== 'string' || src === '') return false;
  try {
    return new URL(src, window.location.href).origin === window.location.origin;
  } catch {
    return false;
  }
}

/**
 * An image of a message. A remote one is shown as a link with its text, never fetched: an answer
 * could otherwise send the conversation to any server in an image address as it streams in.
 */
function MessageImage({ src, alt }: { src?: string; alt?: string }) {
  if (isOwnPicture(src)) return <img src={src} alt={alt ?? ''} />;
  return (
    <MessageLink href={src}>
      <span className="chat-image-link">🖼 {alt || src}</span>
    </MessageLink>
  );
}

const markdownComponents: Components = {
  a: ({ href, children }) => <MessageLink href={href}>{children}</MessageLink>,
  img: ({ src, alt }) => <MessageImage src={src} alt={alt} />,
};
const remarkPlugins = [remarkGfm];

export const MarkdownText = memo(function MarkdownText({ text }: { text: string }) {
  return (
    <ReactMarkdown remarkPlugins={remarkPlugins} components={markdownComponents}>
      {text}
    </ReactMarkdown>
  );
});

function ThinkBox({ think, thinking }: { think: string; thinking: boolean }) {
  const t = currentAppTexts().copilot;
  const [open, setOpen] = useState(false);
  if (think.trim() === '' && !thinking) return null;
  if (thinking) {
    return (
      <div className="chat-think thinking">
        <div className="chat-think-header">🤔 {t.thinkingStream}</div>
        <div className="chat-think-body">
          {think}
          <span className="blink">▌</span>
        </div>
      </div>
    );
  }
  return (
    <div className="chat-think">
      <button type="button" className="chat-think-header" onClick={() => setOpen(!open)}>
        💭 {t.thoughtProcess} {open ? '▲' : '▼'}
      </button>
      {open && <div className="chat-think-body">{think}</div>}
    </div>
  );
}

async function copyText(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // Only the clipboard write is tried: refused (no permission, no focus) or missing, the
    // text goes through a selected text area instead.
    const area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.style.position = 'fixed';
    area.style.opacity = '0';
    document.body.appendChild(area);
    area.select();
    try {
      document.execCommand('copy');
    } finally {
      area.remove();
    }
  }
}

function AnswerActions({ text, onRedo }: { text: string; onRedo: () => void }) {
  const t = currentAppTexts().copilot;
  const lang = useLang();
  const [copied, setCopied] = useState(false);
  const timer = useRef(0);
  useEffect(() => () => window.clearTimeout(timer.current), []);
  const copy = () => {
    void copyText(text)
      .catch(() => undefined)
      .then(() => {
        setCopied(true);
        window.clearTimeout(timer.current);
        timer.current = window.setTimeout(() => setCopied(false), 1600);
      });
  };
  return (
    <div className="chat-actions">
      <button type="button" className="chat-action chat-copy" onClick={copy}>
        {copied ? `✓ ${t.copied}` : `□ ${t.copy}`}
      </button>
      <button type="button" className="chat-action chat-redo ai-action-button" onClick={onRedo}>
        ↻ <AiUsageMark lang={lang} />
        {t.redo}
      </button>
    </div>
  );
}

export interface MessageViewProps {
  role: string;
  content: string;
  /** Shown while streaming: the content with a cursor after it, no actions. */
  streaming?: boolean;
  /** The actions of the last answer, when offered. */
  onRedo?: () => void;
}

export const MessageView = memo(function MessageView({
  role,
  content,
  streaming = false,
  onRedo,
}: MessageViewProps) {
  if (role === 'user') {
    return (
      <div className="chat-message user">
        <div className="chat-bubble">
          <MarkdownText text={content} />
        </div>
      </div>
    );
  }
  const { visible, think, thinking } = splitThink(content);
  return (
    <div className={`chat-message assistant${streaming ? ' streaming' : ''}`}>
      <ThinkBox think={think} thinking={thinking} />
      <div className="chat-answer">
        <MarkdownText text={streaming ? `${visible}▌` : visible} />
      </div>
      {onRedo && <AnswerActions text={visible} onRedo={onRedo} />}
    </div>
  );
});
