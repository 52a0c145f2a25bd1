// The assists bound to the open article page: its text, keyword list and message box, the
// shared model client, the settings and the interface language.
import { useLangStore } from '../../../i18n/langStore';
import { ModelChat } from '../../../services/model';
import { useConfigStore } from '../../../store/configStore';
import { setAiKeywords, setText, showMessage, useArticleStore } from '../articleStore';
import { openAssistSession } from './assistStore';

/** Opens the assists with the article page; returns the closing function. */
export function openArticleAssists(): () => void {
  return openAssistSession({
    chat: (messages, system, model, provider) => ModelChat.chat(messages, system, model, provider),
    settings: useConfigStore,
    lang: () => useLangStore.getState().lang,
    text: () => useArticleStore.getState().text,
    setText,
    setAiKeywords,
    showMessage,
  });
}
