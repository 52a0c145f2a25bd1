import { buildRenderArgs, type RenderInputs } from './renderRequest';
import type { GzhRenderResult } from '../../services/themeTypes';

export interface RendererDeps {
  inlineImages: (markdown: string) => Promise<string>;
  invoke: <T>(cmd: string, args: Record<string, unknown>) => Promise<T>;
  logFailure: (error: unknown) => void;
}

export interface RendererSink {
  setRendering: (rendering: boolean) => void;
  setResult: (result: GzhRenderResult) => void;
  setPreviewDocument: (document: string) => void;
}

export interface PreviewRenderer {
  render: (inputs: RenderInputs, previewTitle: string) => Promise<void>;
  /** After this nothing that a running render learns reaches the sink. */
  dispose: () => void;
}

/** Performance marks of the latest render's stages, for timing the preview in the real window. */
export const RENDER_MARKS = {
  sent: 'preview-render-sent',
  rendered: 'preview-rendered',
  wrapped: 'preview-wrapped',
  /** The frame has parsed the document handed over last and the page has drawn it once. */
  drawn: 'preview-drawn',
} as const;

export function markRender(name: string): void {
  if (typeof performance === 'undefined' || typeof performance.mark !== 'function') return;
  performance.clearMarks(name);
  performance.mark(name);
}

/**
 * Renders the article and wraps it into the preview document. Renders are numbered: once a
 * newer render has started, every later answer of an older one is dropped, so the preview
 * always follows the newest text.
 */
export function createPreviewRenderer(deps: RendererDeps, sink: RendererSink): PreviewRenderer {
  let latest = 0;
  let disposed = false;

  async function render(inputs: RenderInputs, previewTitle: string): Promise<void> {
    const ticket = ++latest;
    const current = () => !disposed && ticket === latest;
    sink.setRendering(true);
    try {
      const markdown = await deps.inlineImages(inputs.markdown);
      if (!current()) return;
      const args = buildRenderArgs({ ...inputs, markdown });
      markRender(RENDER_MARKS.sent);
      const result = await deps.invoke<GzhRenderResult>('gzh_render', { args });
      if (!current()) return;
      markRender(RENDER_MARKS.rendered);
      sink.setResult(result);
      const document = await deps.invoke<string>('gzh_wrap_preview', {
        html: result.html,
        title: previewTitle,
      });
      if (!current()) return;
      markRender(RENDER_MARKS.wrapped);
      sink.setPreviewDocument(document);
    } catch (error) {
      if (current()) deps.logFailure(error);
    } finally {
      if (current()) sink.setRendering(false);
    }
  }

  return {
    render,
    dispose: () => {
      disposed = true;
    },
  };
}
