// The tip dialog: lucky amounts, the energy bar with its caption, the custom amount, the
// providers, the order's QR code and the paid panel. Its state lives in the tip store.
import { Component, useEffect, type ReactNode } from 'react';
import { QRCodeSVG } from 'qrcode.react';
import { appTextsFor } from '../../i18n/appTexts';
import { useLang } from '../../i18n/langStore';
import { useHidesNativeTooltip } from '../../bridge/nativeTooltip';
import { useConfigStore } from '../../store/configStore';
import { amountNumber, amountValid, energyPercent, type TipOrder } from './tipRules';
import { tipStore, type TipStore } from './tipStore';
import { captionLang, tipTextLang, tipTexts, type TipTexts } from './tipTexts';
import './tipDialog.css';

/** Draws nothing when the QR code cannot be made (a text too long for any code). */
class QrBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  render() {
    return this.state.failed ? null : this.props.children;
  }
}

function OrderPanel({
  order,
  status,
  texts,
  onDone,
}: {
  order: TipOrder;
  status: unknown;
  texts: TipTexts;
  onDone: () => void;
}) {
  if (status === 'paid') {
    return (
      <div className="tip-paid">
        <div className="tip-paid-check" aria-hidden="true">
          ✓
        </div>
        <div className="tip-paid-heading">{texts.paidHeading}</div>
        <div className="tip-paid-thanks">{texts.paidThanks(order.amount)}</div>
        <button type="button" className="tip-paid-done" onClick={onDone}>
          {texts.paidDone}
        </button>
      </div>
    );
  }
  const closed = status === 'closed' || status === 'failed';
  return (
    <div className="tip-order">
      <div className="tip-qr-frame">
        <QrBoundary key={order.qrCode}>
          <QRCodeSVG
            value={order.qrCode}
            size={180}
            fgColor="#111827"
            bgColor="#ffffff"
            level="M"
            marginSize={0}
          />
        </QrBoundary>
      </div>
      <div className="tip-order-amount">¥{order.amount}</div>
      <div className={closed ? 'tip-order-note tip-order-closed' : 'tip-order-note'}>
        {closed ? texts.orderClosed : texts.orderValid}
      </div>
    </div>
  );
}

export function TipDialog({ store = tipStore }: { store?: TipStore }) {
  const uiLang = useLang();
  const lang = tipTextLang(uiLang);
  const captions = captionLang(uiLang);
  const texts = tipTexts[lang];
  const closeLabel = appTextsFor(uiLang).common.close;
  const s = store.useStore();
  const valid = amountValid(s.amountText);
  const amount = amountNumber(s.amountText);
  const llmConfig = useConfigStore((c) => c.llmConfig);
  const providerConfigs = useConfigStore((c) => c.providerConfigs);
  const fallbacks = useConfigStore((c) => c.fallbacks);
  useHidesNativeTooltip(s.open);

  useEffect(() => {
    if (s.open) store.runCaption(captions);
  }, [store, s.open, amount, valid, captions, llmConfig, providerConfigs, fallbacks]);

  if (!s.open) return null;
  const close = store.closeDialog;

  return (
    <div
      className="tip-overlay"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <div className="tip-dialog" role="dialog" aria-modal="true" aria-labelledby="tip-title">
        <section className="tip-hero">
          <button
            type="button"
            className="tip-close"
            title={closeLabel}
            aria-label={closeLabel}
            onClick={close}
          >
            ✕
          </button>
          <span className="tip-sparkle tip-sparkle-left" aria-hidden="true">
            ✦
          </span>
          <span className="tip-sparkle tip-sparkle-right" aria-hidden="true">
            ✦
          </span>
          <div className="tip-fuel" aria-hidden="true">
            ⛽
          </div>
          <div className="tip-eyebrow">BUY ME TOKENS</div>
          <h2 id="tip-title" className="tip-title">
            {texts.title}
          </h2>
          <p className="tip-subtitle">{texts.subtitle}</p>
        </section>

        <div className="tip-heading-row">
          <span className="tip-heading">{texts.amountHeading}</span>
          <span className="tip-range">{texts.rangeNote}</span>
        </div>

        <div className="tip-slot">
          <div className="tip-slot-top">★ {texts.slotTitle} ★</div>
          <div className="tip-slot-body">
            <div className={s.spinning ? 'tip-reels tip-spinning' : 'tip-reels'}>
              {s.luckyAmounts.map((lucky, i) => (
                <button
                  key={i}
                  type="button"
                  className={
                    !s.spinning && s.amountText === lucky ? 'tip-reel tip-reel-chosen' : 'tip-reel'
                  }
                  aria-label={texts.reelLabel(lucky)}
                  aria-pressed={!s.spinning && s.amountText === lucky}
                  disabled={s.spinning}
                  onClick={() => store.setAmountText(lucky)}
                >
                  ¥{s.spinning ? '888.8' : lucky}
                </button>
              ))}
            </div>
            <button
              type="button"
              className="tip-lever"
              aria-label={texts.leverLabel}
              title={texts.leverTip}
              disabled={s.spinning}
              onClick={store.pullLever}
            >
              <span className="tip-lever-knob" aria-hidden="true" />
              <span className="tip-lever-stick" aria-hidden="true" />
            </button>
          </div>
          <div className="tip-slot-caption">{texts.slotCaption}</div>
        </div>

        <div className="tip-energy">
          <div className="tip-energy-track">
            <div className="tip-energy-fill" style={{ width: `${energyPercent(s.amountText)}%` }} />
          </div>
          <div className="tip-energy-labels">
            <span className="tip-caption">
              {s.captionLoading && (
                <span className="tip-dots" aria-hidden="true">
                  <i />
                  <i />
                </span>
              )}
              <span className="tip-caption-text">{s.caption}</span>
            </span>
            <span className="tip-full">{texts.fullPower}</span>
          </div>
        </div>

        <div className="tip-custom">
          <div className="tip-custom-hint">
            <strong>{texts.customHintBold}</strong>
            <span>{texts.customHint}</span>
          </div>
          <label className={valid ? 'tip-amount-field' : 'tip-amount-field tip-amount-invalid'}>
            <span aria-hidden="true">¥</span>
            <input
              type="number"
              min={0.01}
              step={0.01}
              max={200}
              placeholder="0.01"
              aria-label={texts.amountFieldLabel}
              value={s.amountText}
              onChange={(event) => store.setAmountText(event.target.value)}
            />
            <span aria-hidden="true">CNY</span>
          </label>
        </div>

        <div
          className={s.providers.length === 1 ? 'tip-providers tip-providers-one' : 'tip-providers'}
        >
          {s.providers.map((p) => {
            const chosen = p.id === s.provider;
            return (
              <button
                key={p.id}
                type="button"
                className={chosen ? 'tip-provider tip-provider-chosen' : 'tip-provider'}
                aria-pressed={chosen}
                data-provider={p.id}
                style={chosen ? { borderColor: p.colour, background: `${p.colour}1f` } : undefined}
                onClick={() => store.setProvider(p.id)}
              >
                <span className="tip-provider-badge" style={{ background: p.colour }}>
                  {p.badge}
                </span>
                <span className="tip-provider-label">{p.label}</span>
                {chosen && (
                  <span className="tip-provider-check" aria-hidden="true">
                    ✓
                  </span>
                )}
              </button>
            );
          })}
        </div>

        <button
          type="button"
          className="tip-submit"
          disabled={s.creating || !valid}
          aria-busy={s.creating}
          onClick={() => void store.submit(lang)}
        >
          ♥ {texts.submit}
        </button>
        {s.error !== '' && (
          <div className="tip-error" role="alert">
            {s.error}
          </div>
        )}
        {s.order !== null && (
          <OrderPanel order={s.order} status={s.status} texts={texts} onDone={close} />
        )}

        <footer className="tip-footer">✦ {texts.footer} ✦</footer>
      </div>
    </div>
  );
}
