// The chat's message view (react-markdown and its plug-ins) as a chunk of its own: the home view
// that the window opens on shows no message.
import { lazy } from 'react';

export const loadMessageView = () => import('./MessageView');

export const MessageView = lazy(() => loadMessageView().then((m) => ({ default: m.MessageView })));
