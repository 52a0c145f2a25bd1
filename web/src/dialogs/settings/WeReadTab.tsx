// The WeChat Read tab: the connection status and the key in the system credential store.
import { useEffect, useRef, useState } from 'react';
import type { AppTexts } from '../../i18n/appTexts';
import { serviceAddresses } from '../../services/serviceAddresses';
import { wereadClearKey, wereadKeyStatus, wereadSaveKey } from '../../store/storedKeys';
import { failureString } from '../../services/failureText';
import { DialogButton } from './DialogButton';
import { KeyInput } from './KeyInput';
import { labelStyle, noteStyle, rowStyle } from './settingsStyles';

/** The WeChat Read key prefix shown in the empty field. */
const WEREAD_KEY_PREFIX = 'wrk-';
export const KEY_NOT_READ_BACK = 'API Key 保存后未能读取';

type Connection = 'unchecked' | 'connected' | 'disconnected';

const STATUS_TEXT: Record<Connection, string> = {
  unchecked: '正在检查…',
  connected: '已连接',
  disconnected: '未连接',
};

export function WeReadTab({
  t,
  onBusy,
}: {
  t: AppTexts['settings'];
  onBusy: (busy: boolean) => void;
}) {
  const input = useRef<HTMLInputElement>(null);
  const [filled, setFilled] = useState(false);
  const [status, setStatus] = useState<Connection>('unchecked');
  const [busy, setBusyState] = useState(false);
  const [message, setMessage] = useState('');
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    wereadKeyStatus().then(
      (connected) => alive.current && setStatus(connected ? 'connected' : 'disconnected'),
      (error: unknown) => alive.current && setMessage(failureString(error)),
    );
    return () => {
      alive.current = false;
    };
  }, []);

  const setBusy = (on: boolean) => {
    onBusy(on);
    if (alive.current) setBusyState(on);
  };

  const connect = async () => {
    const typed = input.current?.value ?? '';
    if (typed.trim() === '') return;
    setBusy(true);
    setMessage('');
    try {
      await wereadSaveKey(typed);
      if (!(await wereadKeyStatus())) throw new Error(KEY_NOT_READ_BACK);
      if (!alive.current) return;
      if (input.current) input.current.value = '';
      setFilled(false);
      setStatus('connected');
      setMessage(t.testOk);
    } catch (error) {
      if (alive.current) setMessage(t.testFail(failureString(error)));
    } finally {
      setBusy(false);
    }
  };

  const disconnect = async () => {
    setBusy(true);
    setMessage('');
    try {
      await wereadClearKey();
      if (alive.current) setStatus('disconnected');
    } catch (error) {
      if (alive.current) setMessage(failureString(error));
    } finally {
      setBusy(false);
    }
  };

  const connected = status === 'connected';
  const connectDisabled = busy || !filled;
  return (
    <div
      className="settings-tab-weread"
      style={{ display: 'flex', flexDirection: 'column', gap: 12 }}
    >
      <p style={noteStyle}>微信读书 API Key 用于读取个人划线与想法，并安全保存在系统凭据库中。</p>
      <div className="settings-weread-status" style={{ ...rowStyle, fontSize: 13 }}>
        <span
          style={{
            width: 8,
            height: 8,
            borderRadius: '50%',
            background: connected ? '#22c55e' : 'var(--text-muted)',
            flexShrink: 0,
          }}
        />
        <span>{STATUS_TEXT[status]}</span>
      </div>
      <div style={labelStyle}>
        <span>微信读书 API Key</span>
        <div style={rowStyle}>
          <KeyInput
            ref={input}
            name="weread-api-key"
            placeholder={connected ? '输入新 Key 以替换当前配置' : `${WEREAD_KEY_PREFIX}xxxxxxxx`}
            onFilled={setFilled}
          />
          <DialogButton
            kind="primary"
            className="settings-weread-connect"
            disabled={connectDisabled}
            onClick={connect}
          >
            {connected ? '更新' : '连接'}
          </DialogButton>
          {connected && (
            <DialogButton
              kind="secondary"
              className="settings-weread-disconnect"
              disabled={busy}
              onClick={disconnect}
            >
              断开
            </DialogButton>
          )}
        </div>
      </div>
      <a
        href={serviceAddresses.wereadKeyPageUrl}
        target="_blank"
        rel="noreferrer"
        referrerPolicy="no-referrer"
        style={{ color: 'var(--accent)', fontSize: 12, alignSelf: 'flex-start' }}
      >
        获取 API Key
      </a>
      {message !== '' && (
        <div
          className="settings-weread-message"
          style={{ fontSize: 12, color: message === t.testOk ? '#22c55e' : '#ef4444' }}
        >
          {message}
        </div>
      )}
    </div>
  );
}
