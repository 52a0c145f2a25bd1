// The tip dialog's state for the whole run (never stored) and its actions: the lever, the
// caption runs, the order and the status polling.
import { create } from 'zustand';
import { paymentProvidersSetting } from '../../buildSettings';
import { ModelChat, type ModelChatClient } from '../../services/model';
import { failureMessage } from '../../services/failureText';
import { paymentOrders, type PaymentOrders } from './paymentOrders';
import {
  amountNumber,
  amountValid,
  bracketCaption,
  captionPrompt,
  cleanCaption,
  drawLuckyAmounts,
  offeredProviders,
  orderAmountText,
  readOrder,
  readStatus,
  specialCaption,
  SPIN_MS,
  WAITING_CAPTION,
  type PaymentProvider,
  type TipLang,
  type TipOrder,
} from './tipRules';
import { tipTexts } from './tipTexts';

export const CAPTION_DELAY_MS = 500;
export const POLL_INTERVAL_MS = 3000;

export interface TipState {
  open: boolean;
  amountText: string;
  luckyAmounts: string[];
  spinning: boolean;
  caption: string;
  captionLoading: boolean;
  captionGeneration: number;
  providers: PaymentProvider[];
  provider: string;
  order: TipOrder | null;
  status: unknown;
  error: string;
  creating: boolean;
}

export interface TipDeps {
  orders: PaymentOrders;
  chat: ModelChatClient['chat'];
  random: () => number;
  providersSetting: string;
}

export function createTipStore(deps: TipDeps) {
  const providers = offeredProviders(deps.providersSetting);
  let captionTimer: ReturnType<typeof setTimeout> | null = null;
  let pollTimer: ReturnType<typeof setInterval> | null = null;
  // Counts order requests; an answer for an earlier one is dropped.
  let orderRequest = 0;

  const useStore = create<TipState>()(() => ({
    open: false,
    amountText: '10',
    luckyAmounts: drawLuckyAmounts(deps.random),
    spinning: false,
    caption: '',
    captionLoading: false,
    captionGeneration: 0,
    providers,
    provider: providers[0].id,
    order: null,
    status: 'pending',
    error: '',
    creating: false,
  }));
  const get = useStore.getState;
  const set = (fields: Partial<TipState>) => useStore.setState(fields);

  const orderReset = () => {
    orderRequest += 1;
    return { order: null, status: 'pending', error: '', creating: false };
  };

  async function modelCaption(generation: number, amount: number, lang: TipLang) {
    const { user, system } = captionPrompt(amount, lang);
    try {
      let answer = '';
      for await (const chunk of deps.chat([{ role: 'user', content: user }], system))
        answer += chunk.content;
      const caption = cleanCaption(answer);
      if (caption !== '' && get().captionGeneration === generation) set({ caption });
    } catch {
      // Any failure of the model (none configured, refused, cut off) keeps the bracket caption:
      // the caption is a nicety of the dialog, and the order does not depend on it.
    } finally {
      if (get().captionGeneration === generation) set({ captionLoading: false });
    }
  }

  /** The caption rule; runs on opening and closing and on changes of the amount, language or model settings. */
  function runCaption(lang: TipLang): void {
    const generation = get().captionGeneration + 1;
    if (captionTimer !== null) clearTimeout(captionTimer);
    captionTimer = null;
    const { open, amountText } = get();
    if (!open) return set({ captionGeneration: generation, captionLoading: false });
    if (!amountValid(amountText)) {
      return set({
        captionGeneration: generation,
        caption: WAITING_CAPTION[lang],
        captionLoading: false,
      });
    }
    const amount = amountNumber(amountText);
    const special = specialCaption(amount, lang);
    if (special !== null)
      return set({ captionGeneration: generation, caption: special, captionLoading: false });
    set({
      captionGeneration: generation,
      caption: bracketCaption(amount, lang),
      captionLoading: true,
    });
    captionTimer = setTimeout(() => {
      captionTimer = null;
      void modelCaption(generation, amount, lang);
    }, CAPTION_DELAY_MS);
  }

  async function submit(lang: TipLang): Promise<void> {
    const { amountText, provider } = get();
    const texts = tipTexts[lang];
    if (!amountValid(amountText)) return set({ error: texts.invalidAmount });
    const request = ++orderRequest;
    set({ creating: true, error: '', order: null });
    try {
      const reply = await deps.orders.create(provider, orderAmountText(amountText));
      if (request !== orderRequest) return;
      const order = readOrder(reply);
      if (order === null) set({ error: texts.createFailed });
      else set({ order, status: 'pending' });
    } catch (error) {
      if (request !== orderRequest) return;
      set({ error: failureMessage(error) || texts.createFailed });
    } finally {
      if (request === orderRequest) set({ creating: false });
    }
  }

  // Polling follows the order, its status and the open state: every change of one of them
  // cancels the interval, and a new one starts while a pending order is shown in the open dialog.
  const syncPolling = () => {
    if (pollTimer !== null) clearInterval(pollTimer);
    pollTimer = null;
    const { open, order, status } = get();
    if (!open || order === null || status !== 'pending') return;
    pollTimer = setInterval(() => {
      deps.orders.read(order.orderId).then(
        (reply) => {
          if (get().order === order) set({ status: readStatus(reply) });
        },
        () => undefined,
      );
    }, POLL_INTERVAL_MS);
  };
  useStore.subscribe((state, previous) => {
    if (
      state.open !== previous.open ||
      state.order !== previous.order ||
      state.status !== previous.status
    ) {
      syncPolling();
    }
  });

  return {
    useStore,
    /** Opens the dialog and empties its error line (the title bar's fuel button, the flying star). */
    openDialog: () => set({ open: true, error: '' }),
    closeDialog: () => {
      set({ open: false, ...orderReset() });
      runCaption('zh');
    },
    // Only a change empties the order: a click on the chosen reel or provider keeps it.
    setAmountText: (amountText: string) => {
      if (amountText !== get().amountText) set({ amountText, ...orderReset() });
    },
    setProvider: (provider: string) => {
      if (provider !== get().provider) set({ provider, ...orderReset() });
    },
    pullLever: () => {
      if (get().spinning) return;
      set({ spinning: true });
      setTimeout(
        () => set({ spinning: false, luckyAmounts: drawLuckyAmounts(deps.random) }),
        SPIN_MS,
      );
    },
    submit,
    runCaption,
  };
}

export type TipStore = ReturnType<typeof createTipStore>;

export const tipStore: TipStore = createTipStore({
  orders: paymentOrders,
  chat: (messages, system) => ModelChat.chat(messages, system),
  random: Math.random,
  providersSetting: paymentProvidersSetting,
});
