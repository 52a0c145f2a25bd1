import type { CSSProperties } from 'react';
import {
  closeWindow,
  minimizeWindow,
  startDragging,
  toggleMaximizeWindow,
} from '../bridge/windowOps';
import { updatePageUrl } from '../buildSettings';
import { currentAppTexts } from '../i18n/appTexts';
import { useLangStore } from '../i18n/langStore';
import { useConfigStore } from '../store/configStore';

const barStyle: CSSProperties = {
  height: 36,
  flexShrink: 0,
  display: 'flex',
  alignItems: 'center',
  padding: '0 12px',
  background: 'var(--bg-titlebar)',
  borderBottom: '1px solid var(--border)',
  userSelect: 'none',
};

const dragStyle: CSSProperties = {
  flex: 1,
  height: '100%',
  display: 'flex',
  alignItems: 'center',
  cursor: 'move',
  minWidth: 0,
};

const titleStyle: CSSProperties = {
  marginLeft: 6,
  fontSize: 13,
  fontWeight: 600,
  color: 'var(--text-primary)',
};

const updateStyle: CSSProperties = {
  background: 'none',
  border: 'none',
  fontSize: 11,
  color: '#22c55e',
  marginRight: 8,
  cursor: 'pointer',
};

export interface TitleBarProps {
  updateVersion: string | null;
  onOpenTip: () => void;
  onOpenSettings: () => void;
}

export function TitleBar({ updateVersion, onOpenTip, onOpenSettings }: TitleBarProps) {
  const t = currentAppTexts();
  const lang = useLangStore((s) => s.lang);
  const toggleLang = useLangStore((s) => s.toggleLang);
  const theme = useConfigStore((s) => s.theme);
  const setTheme = useConfigStore((s) => s.setTheme);
  const dark = theme === 'dark';
  const langLabel = lang === 'zh' ? 'Switch to English' : '切换到中文';

  return (
    <div className="titlebar" style={barStyle}>
      <div
        className="titlebar-drag"
        style={dragStyle}
        onMouseDown={() => startDragging()}
        // A right-button press drags too; the view's own menu would take the pointer from it.
        onContextMenu={(event) => event.preventDefault()}
      >
        <img src="/quorvel.svg" alt="" width={16} height={16} draggable={false} />
        <span style={titleStyle}>{t.app.title}</span>
      </div>
      {updateVersion !== null && (
        <button
          type="button"
          className="update-notice"
          style={updateStyle}
          onClick={() => window.open(updatePageUrl, '_blank')}
        >
          {t.app.updateAvailable(updateVersion)}
        </button>
      )}
      <button
        type="button"
        className="titlebar-button"
        data-action="theme"
        title={dark ? t.app.toLight : t.app.toDark}
        onClick={() => setTheme(dark ? 'light' : 'dark')}
      >
        {dark ? '☀️' : '🌙'}
      </button>
      <button
        type="button"
        className="titlebar-button"
        data-action="lang"
        title={langLabel}
        aria-label={langLabel}
        onClick={toggleLang}
      >
        <img
          src={lang === 'zh' ? '/flag-us.svg' : '/flag-cn.svg'}
          alt=""
          aria-hidden="true"
          width={20}
          height={14}
          draggable={false}
        />
      </button>
      <button
        type="button"
        className="titlebar-button"
        data-action="tip"
        title="Buy me tokens"
        aria-label="Buy me tokens"
        onClick={onOpenTip}
      >
        <span aria-hidden="true" style={{ fontSize: 16 }}>
          ⛽
        </span>
      </button>
      <button
        type="button"
        className="titlebar-button"
        data-action="settings"
        title={t.app.settings}
        onClick={onOpenSettings}
      >
        ⚙️
      </button>
      <button
        type="button"
        className="titlebar-button"
        data-action="minimize"
        onClick={minimizeWindow}
      >
        ─
      </button>
      <button
        type="button"
        className="titlebar-button"
        data-action="maximize"
        onClick={toggleMaximizeWindow}
      >
        □
      </button>
      <button
        type="button"
        className="titlebar-button"
        data-action="close"
        style={{ color: '#ef4444' }}
        onClick={closeWindow}
      >
        ✕
      </button>
    </div>
  );
}
