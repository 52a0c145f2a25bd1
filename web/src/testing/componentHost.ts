// One React root in the document for component tests: mount, query, unmount; and the language
// and stored settings of a first start.
import { act, type ReactNode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { useLangStore } from '../i18n/langStore';
import { defaultLlmConfig, useConfigStore } from '../store/configStore';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let host: HTMLElement | null = null;

/** Renders `node` into a fresh element of the document. */
export function mount(node: ReactNode) {
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(node));
}

/** Unmounts what `mount` rendered and removes its element. */
export function unmount() {
  act(() => root?.unmount());
  host?.remove();
  root = host = null;
}

/** The element that `mount` rendered into. */
export function mounted(): HTMLElement {
  if (!host) throw new Error('nothing is mounted');
  return host;
}

export const $ = <E extends Element = HTMLElement>(selector: string) =>
  mounted().querySelector<E>(selector);
export const $$ = (selector: string) => [...mounted().querySelectorAll<HTMLElement>(selector)];

/** Chinese, and the stored settings' defaults. */
export function resetSettings() {
  useLangStore.setState({ lang: 'zh' });
  useConfigStore.setState({
    llmConfig: defaultLlmConfig(),
    providerConfigs: {},
    fallbacks: [],
    theme: 'dark',
  });
}
