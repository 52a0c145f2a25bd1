// The assists bound to the open article page: its text, keyword list and message box, the
// shared model client, the settings and the interface language.
import { useLangStore } from '../../../i18n/langStore';
import { ModelChat } from '../../../services/model';
import { useConfigStore } from '../../../store/configStore';
import { articleStore } from '../articleStore';
import { assists } from './assistStore';

/** Opens the assists with the article page; returns the closing function. */
export function openArticleAssists(): () => void {
  return assists.openAssistSession({
    chat: (messages, system, model, provider) => ModelChat.chat(messages, system, model, provider),
    settings: useConfigStore,
    lang: () => useLangStore.getState().lang,
    text: () => articleStore.useStore.getState().text,
    setText: articleStore.setText,
    setAiKeywords: articleStore.setAiKeywords,
    showMessage: articleStore.showMessage,
  });
}
