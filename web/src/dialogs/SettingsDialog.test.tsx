// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useLangStore } from '../i18n/langStore';
import {
  CONFIG_STORAGE_KEY,
  defaultLlmConfig,
  useConfigStore,
  type ConfigFields,
} from '../store/configStore';
import { PROVIDERS } from '../store/providers';
import { $, $$, mount, mounted, resetSettings, unmount } from '../testing/componentHost';
import { installFakeBridge, type FakeBridge, type FakeHandler } from '../testing/fakeBridge';
import { SettingsDialog } from './SettingsDialog';

let bridge: FakeBridge | null = null;

beforeEach(() => {
  localStorage.clear();
  resetSettings();
});

afterEach(() => {
  unmount();
  bridge?.uninstall();
  bridge = null;
  vi.unstubAllGlobals();
});

/**
 * Runs the event loop, React's work flushed after each turn, until a turn leaves the document
 * as it was; a dialog that keeps changing fails the test.
 */
async function settle() {
  const observer = new MutationObserver(() => undefined);
  observer.observe(document, {
    subtree: true,
    childList: true,
    attributes: true,
    characterData: true,
  });
  try {
    for (let turn = 0; turn < 1000; turn += 1) {
      await act(async () => {
        await new Promise((r) => setTimeout(r, 0));
      });
      if (observer.takeRecords().length === 0) return;
    }
    throw new Error('the settings dialog kept changing for 1000 turns of the event loop');
  } finally {
    observer.disconnect();
  }
}

async function open(config: Partial<ConfigFields>, handlers: Record<string, FakeHandler> = {}) {
  useConfigStore.setState(config);
  bridge = installFakeBridge({
    llm_key_status: () => false,
    weread_key_status: () => false,
    ...handlers,
  });
  const onClose = vi.fn();
  mount(<SettingsDialog onClose={onClose} />);
  await settle();
  return { onClose, calls: bridge.calls };
}

const text = (selector: string) => $(selector)?.textContent ?? null;

async function click(target: string | Element) {
  const element = typeof target === 'string' ? $(target) : target;
  if (!element) throw new Error(`nothing at ${String(target)}`);
  await act(async () => {
    element.dispatchEvent(new MouseEvent('click', { bubbles: true }));
  });
  await settle();
}

/** Types into a field the way a user does (the native setter, then an input event). */
async function type(selector: string, value: string) {
  const element = $<HTMLInputElement>(selector)!;
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(element, value);
  await act(async () => {
    element.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

/** Moves the focus out of a field: it hands what it shows to the store. */
async function leave(selector: string) {
  await act(async () => {
    $(selector)!.dispatchEvent(new FocusEvent('focusout', { bubbles: true }));
  });
}

async function choose(selector: string, value: string) {
  const element = $<HTMLSelectElement>(selector)!;
  Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value')!.set!.call(element, value);
  await act(async () => {
    element.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await settle();
}

const tab = (id: string) => click(`[data-tab="${id}"]`);
const state = () => useConfigStore.getState();
const optionTexts = (selector: string) =>
  [...$<HTMLSelectElement>(selector)!.options].map((o) => o.textContent);

describe('frame and closing', () => {
  it.each(['.settings-close', '.settings-cancel', '.settings-save', '.settings-overlay'])(
    '%s closes and keeps the edits',
    async (target) => {
      const { onClose } = await open({ llmConfig: { ...defaultLlmConfig(), provider: 'openai' } });
      await type('.settings-base-url', 'https://typed.test/v1');
      await click(target);
      expect(onClose).toHaveBeenCalledTimes(1);
      expect(state().providerConfigs.openai).toEqual({ baseUrl: 'https://typed.test/v1' });
      expect(
        JSON.parse(localStorage.getItem(CONFIG_STORAGE_KEY)!).state.providerConfigs.openai,
      ).toEqual({
        baseUrl: 'https://typed.test/v1',
      });
    },
  );

  it('does not close on a click inside the panel', async () => {
    const { onClose } = await open({});
    await click('.settings-panel');
    await click('.settings-body');
    expect(onClose).not.toHaveBeenCalled();
  });

  it.each([
    [
      'zh',
      ['模型', 'Fallback', '微信读书', '技能', '知识库', '记忆', '关于'],
      '技能功能正在建设中',
      ['取消', '保存'],
    ],
    [
      'en',
      ['Model', 'Fallback', 'WeRead', 'Skills', 'Knowledge', 'Memory', 'About'],
      'Skills is coming soon',
      ['Cancel', 'Save'],
    ],
  ])('shows the tabs in %s', async (lang, tabs, comingSoon, footer) => {
    useLangStore.setState({ lang });
    await open({});
    expect($$('[data-tab]').map((b) => b.textContent)).toEqual(tabs);
    expect($('[data-tab="llm"]')!.getAttribute('aria-selected')).toBe('true');
    await tab('skills');
    expect(text('.settings-coming-soon')).toBe(comingSoon);
    await tab('about');
    expect(text('.settings-about')).toContain('Version: v0.1.1');
    expect([text('.settings-cancel'), text('.settings-save')]).toEqual(footer);
  });
});

describe('model tab', () => {
  it("offers the providers in table order and switches with the chosen provider's own key", async () => {
    await open({
      llmConfig: { provider: 'openai', baseUrl: '', model: 'gpt-4o', apiKey: 'sk-open' },
      providerConfigs: { openai: { apiKey: 'sk-open', model: 'gpt-4o' } },
    });
    expect(optionTexts('.settings-provider')).toEqual(PROVIDERS.map((p) => p.label));
    expect(optionTexts('.settings-provider').slice(0, 3)).toEqual([
      'ollama',
      'openai',
      'anthropic',
    ]);
    expect(optionTexts('.settings-provider').at(-1)).toBe('Custom Endpoint');
    await choose('.settings-provider', 'deepseek');
    expect(state().llmConfig).toMatchObject({ provider: 'deepseek', model: '' });
    expect(state().llmConfig.apiKey).toBeUndefined();
  });

  it.each([
    ['ollama', true, false, 'http://127.0.0.1:11434'],
    ['anthropic', false, true, null],
    ['copilot', false, true, null],
    ['custom', true, true, ''],
  ])('%s: Base URL field %s, key area %s', async (provider, baseUrl, keyArea, hint) => {
    const { calls } = await open({
      llmConfig: { ...defaultLlmConfig(), provider: provider as 'ollama' },
    });
    expect($('.settings-base-url') !== null).toBe(baseUrl);
    expect($('.settings-key-area') !== null).toBe(keyArea);
    if (hint !== null) expect($('.settings-base-url')!.getAttribute('placeholder')).toBe(hint);
    expect(calls.filter((c) => c.cmd === 'llm_key_status')).toEqual(
      keyArea ? [{ cmd: 'llm_key_status', args: { provider } }] : [],
    );
  });

  it('saves a trimmed key through the command, keeps it in memory only and never in the page', async () => {
    const { calls } = await open(
      {
        llmConfig: { ...defaultLlmConfig(), provider: 'openai' },
        providerConfigs: { openai: { baseUrl: 'https://o.test/v1' } },
      },
      { llm_save_key: () => null },
    );
    expect($('.settings-key-area input')!.getAttribute('placeholder')).toBe('sk-...');
    await type('.settings-key-area input', '   ');
    expect($<HTMLButtonElement>('.settings-key-save')!.disabled).toBe(true);
    await type('.settings-key-area input', '  sk-typed-secret  ');
    expect($<HTMLButtonElement>('.settings-key-save')!.disabled).toBe(false);
    expect(mounted().outerHTML).not.toContain('sk-typed-secret');
    // A base URL typed while the save runs is kept: the record is read again after the answer.
    let release!: () => void;
    const answered = new Promise<null>((r) => (release = () => r(null)));
    bridge!.uninstall();
    bridge = installFakeBridge({ llm_key_status: () => false, llm_save_key: () => answered });
    await click('.settings-key-save');
    expect(text('.settings-key-save')).toBe('测试中...');
    act(() => state().setProviderConfig('openai', { baseUrl: 'https://changed.test/v1' }));
    release();
    await settle();
    expect(bridge.calls).toContainEqual({
      cmd: 'llm_save_key',
      args: { provider: 'openai', apiKey: 'sk-typed-secret' },
    });
    expect(state().providerConfigs.openai).toEqual({
      baseUrl: 'https://changed.test/v1',
      apiKey: 'sk-typed-secret',
    });
    expect(text('.settings-key-message')).toBe('连接成功');
    expect(text('.settings-key-stored')).toBe('●已配置');
    expect($<HTMLInputElement>('.settings-key-area input')!.value).toBe('');
    expect($('.settings-key-area input')!.getAttribute('placeholder')).toBe(
      '••••••••（已保存，如需更换请输入新值）',
    );
    expect(mounted().outerHTML).not.toContain('sk-typed-secret');
    expect(JSON.stringify(localStorage)).not.toContain('sk-typed-secret');
    expect(calls.length).toBeGreaterThan(0);
  });

  it('keeps the key and status on a failed save and shows the rejection', async () => {
    await open(
      {
        llmConfig: { ...defaultLlmConfig(), provider: 'deepseek' },
        providerConfigs: { deepseek: { apiKey: 'old' } },
      },
      {
        llm_key_status: () => true,
        llm_save_key: () => {
          throw '无法写入系统凭据库: locked';
        },
      },
    );
    await type('.settings-key-area input', 'new');
    await click('.settings-key-save');
    expect(text('.settings-key-message')).toBe('连接失败: 无法写入系统凭据库: locked');
    expect(state().providerConfigs.deepseek).toEqual({ apiKey: 'old' });
    expect(text('.settings-key-stored')).toBe('●已配置');
  });

  it('removes a stored key, holding the empty text in memory', async () => {
    await open(
      {
        llmConfig: { ...defaultLlmConfig(), provider: 'anthropic' },
        providerConfigs: { anthropic: { apiKey: 'a', model: 'c' } },
      },
      { llm_key_status: () => true, llm_clear_key: () => null },
    );
    expect(text('.settings-key-remove')).toBe('取消');
    await click('.settings-key-remove');
    expect(bridge!.calls).toContainEqual({ cmd: 'llm_clear_key', args: { provider: 'anthropic' } });
    expect(state().providerConfigs.anthropic).toEqual({ apiKey: '', model: 'c' });
    expect($('.settings-key-remove')).toBeNull();
    expect($('.settings-key-stored')).toBeNull();
  });

  it('shows a rejected key status in the key message and marks the key optional for custom', async () => {
    useLangStore.setState({ lang: 'en' });
    await open(
      { llmConfig: { ...defaultLlmConfig(), provider: 'custom' } },
      {
        llm_key_status: () => {
          throw '无法访问系统凭据库: no bus';
        },
      },
    );
    expect(text('.settings-key-message')).toBe('无法访问系统凭据库: no bus');
    expect($('.settings-key-area > span')!.textContent).toBe('API Key (optional)');
    expect(text('.settings-tab-llm label:nth-of-type(3)')).toContain('Model ID');
  });

  it('tests and stores the address the field shows when the test follows the last key at once', async () => {
    const fetched = vi.fn(async () => new Response(JSON.stringify({ models: [{ name: 'm' }] })));
    vi.stubGlobal('fetch', fetched);
    await open({
      llmConfig: { ...defaultLlmConfig(), provider: 'ollama', model: 'm' },
      providerConfigs: { ollama: { baseUrl: 'http://127.0.0.1:1' } },
    });
    await type('.settings-base-url', 'http://127.0.0.1:6556');
    await click('.settings-test');
    expect(String((fetched.mock.calls[0] as unknown[])[0])).toBe('http://127.0.0.1:6556/api/tags');
    expect(state().providerConfigs.ollama!.baseUrl).toBe('http://127.0.0.1:6556');
    expect(
      JSON.parse(localStorage.getItem(CONFIG_STORAGE_KEY)!).state.providerConfigs.ollama.baseUrl,
    ).toBe('http://127.0.0.1:6556');
  });

  it('lists models, keeps the stored list on a failure and clears the failure on success', async () => {
    let reply: () => Response = () => new Response('{}', { status: 500 });
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => reply()),
    );
    await open({
      llmConfig: { ...defaultLlmConfig(), provider: 'ollama', model: 'gemma3:latest' },
      providerConfigs: { ollama: { baseUrl: 'http://127.0.0.1:11434', models: ['stored-a'] } },
    });
    expect(optionTexts('.settings-model')).toEqual(['gemma3:latest', 'stored-a']);
    await click('.settings-test');
    expect(text('.settings-test-message')).toBe('连接失败: Error: HTTP 500');
    expect(state().providerConfigs.ollama!.models).toEqual(['stored-a']);
    expect(optionTexts('.settings-model')).toEqual(['gemma3:latest', 'stored-a']);
    reply = () =>
      new Response(JSON.stringify({ models: [{ name: 'gemma3:latest' }, { name: 'qwen3' }] }));
    await click('.settings-test');
    expect($('.settings-test-message')).toBeNull();
    expect(optionTexts('.settings-model')).toEqual(['gemma3:latest', 'qwen3']);
    expect(state().providerConfigs.ollama!.models).toEqual(['gemma3:latest', 'qwen3']);
    await choose('.settings-model', 'qwen3');
    expect(state().llmConfig.model).toBe('qwen3');
    expect(state().providerConfigs.ollama!.model).toBe('qwen3');
    // Another provider shows only its own list.
    await choose('.settings-provider', 'deepseek');
    expect(optionTexts('.settings-model')).toEqual(['']);
    await choose('.settings-provider', 'ollama');
    expect(optionTexts('.settings-model')).toEqual(['gemma3:latest', 'qwen3']);
    expect($<HTMLSelectElement>('.settings-model')!.value).toBe('qwen3');
  });
});

describe('model tab details', () => {
  it.each([
    ['copilot', 'gho_... or ghp_...'],
    ['deepseek', 'sk-...'],
  ])('%s: the key hint is %s', async (provider, hint) => {
    await open({ llmConfig: { ...defaultLlmConfig(), provider: provider as 'copilot' } });
    expect($('.settings-key-area input')!.getAttribute('placeholder')).toBe(hint);
  });

  it('edits the custom model id as a model change', async () => {
    await open({
      llmConfig: { ...defaultLlmConfig(), provider: 'custom', model: 'old' },
      providerConfigs: { custom: { baseUrl: 'http://localhost:1' } },
    });
    expect($<HTMLInputElement>('.settings-model-id')!.value).toBe('old');
    await type('.settings-model-id', 'vendor/new');
    expect($<HTMLInputElement>('.settings-model-id')!.value).toBe('vendor/new');
    await leave('.settings-model-id');
    expect(state().llmConfig.model).toBe('vendor/new');
    expect(state().providerConfigs.custom).toEqual({
      baseUrl: 'http://localhost:1',
      model: 'vendor/new',
    });
  });

  it("keeps a listing that answers after a provider switch out of the new provider's select", async () => {
    let answer!: (r: Response) => void;
    vi.stubGlobal(
      'fetch',
      vi.fn(() => new Promise<Response>((r) => (answer = r))),
    );
    await open({
      llmConfig: { ...defaultLlmConfig(), provider: 'ollama', model: 'a' },
      providerConfigs: { ollama: { baseUrl: 'http://127.0.0.1:1' } },
    });
    await click('.settings-test');
    expect(text('.settings-test')).toBe('测试中...');
    await choose('.settings-provider', 'deepseek');
    answer(new Response(JSON.stringify({ models: [{ name: 'late-model' }] })));
    await settle();
    expect(optionTexts('.settings-model')).toEqual(['']);
    expect(state().providerConfigs.ollama!.models).toEqual(['late-model']);
    expect(text('.settings-test')).toBe('测试连接');
  });
});

describe('fallback tab', () => {
  it('has nothing to add without provider records', async () => {
    await open({});
    await tab('fallback');
    expect(text('.settings-fallback-empty')).toBe('尚未配置备用模型');
    expect($<HTMLSelectElement>('.settings-fallback-add')!.disabled).toBe(true);
    expect(optionTexts('.settings-fallback-add')).toEqual(['没有其他已配置模型']);
  });

  it('offers candidates without the primary or the entries, adds, reorders and removes', async () => {
    await open({
      llmConfig: { ...defaultLlmConfig(), provider: 'openai', model: 'gpt-4o' },
      providerConfigs: {
        openai: { model: 'gpt-4o', models: ['gpt-4o', 'o3', ' ', 'o3'] },
        custom: { model: 'ns::model' },
      },
      fallbacks: [{ provider: 'openai', model: 'o3' }],
    });
    await tab('fallback');
    expect(optionTexts('.settings-fallback-add')).toEqual(['添加备用模型', 'custom · ns::model']);
    await choose('.settings-fallback-add', 'custom::ns::model');
    expect(state().fallbacks).toEqual([
      { provider: 'openai', model: 'o3' },
      { provider: 'custom', model: 'ns::model' },
    ]);
    expect(optionTexts('.settings-fallback-add')).toEqual(['没有其他已配置模型']);
    const rows = () => $$('.settings-fallback-row');
    const button = (row: number, action: string) =>
      rows()[row].querySelector<HTMLButtonElement>(`[data-action="${action}"]`)!;
    expect(button(0, 'up').disabled).toBe(true);
    expect(button(1, 'down').disabled).toBe(true);
    expect(button(0, 'up').getAttribute('aria-label')).toBe('上移');
    await click(button(1, 'up'));
    expect(state().fallbacks.map((f) => f.model)).toEqual(['ns::model', 'o3']);
    expect(rows()[0].textContent).toBe('1ns::modelcustom↑↓×');
    await click(button(0, 'remove'));
    expect(state().fallbacks).toEqual([{ provider: 'openai', model: 'o3' }]);
  });
});

describe('WeChat Read tab', () => {
  it('saves the key as typed, re-checks it and fails when it cannot be read back', async () => {
    let stored = false;
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const { onClose } = await open(
      {},
      {
        weread_key_status: () => stored,
        weread_save_key: async () => {
          await gate;
          return null;
        },
      },
    );
    await tab('weread');
    expect(text('.settings-weread-status')).toBe('未连接');
    await type('.settings-tab-weread input', '  wrk-typed  ');
    await click('.settings-weread-connect');
    // Busy: nothing closes the dialog.
    for (const target of [
      '.settings-overlay',
      '.settings-close',
      '.settings-cancel',
      '.settings-save',
    ]) {
      await click(target);
    }
    expect(onClose).not.toHaveBeenCalled();
    release();
    await settle();
    expect(bridge!.calls).toContainEqual({
      cmd: 'weread_save_key',
      args: { apiKey: '  wrk-typed  ' },
    });
    expect(text('.settings-weread-message')).toBe('连接失败: Error: API Key 保存后未能读取');
    expect(text('.settings-weread-status')).toBe('未连接');
    await click('.settings-cancel');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('connects, then disconnects', async () => {
    let stored = false;
    useLangStore.setState({ lang: 'en' });
    await open(
      {},
      {
        weread_key_status: () => stored,
        weread_save_key: () => {
          stored = true;
          return null;
        },
        weread_clear_key: () => {
          stored = false;
          return null;
        },
      },
    );
    await tab('weread');
    await type('.settings-tab-weread input', 'wrk-good');
    await click('.settings-weread-connect');
    expect(text('.settings-weread-message')).toBe('Connected');
    expect(text('.settings-weread-status')).toBe('已连接');
    expect(text('.settings-weread-connect')).toBe('更新');
    expect($('.settings-tab-weread input')!.getAttribute('placeholder')).toBe(
      '输入新 Key 以替换当前配置',
    );
    expect(mounted().outerHTML).not.toContain('wrk-good');
    await click('.settings-weread-disconnect');
    expect(text('.settings-weread-status')).toBe('未连接');
    expect($('.settings-weread-disconnect')).toBeNull();
  });
});
