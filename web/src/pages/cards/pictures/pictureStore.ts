// Page state and flows of card pictures and the PNG export: upload, AI illustration, art
// conversion, the picture's controls, and exporting the current or every card. The four busy
// flags and the chosen art style live while the studio is open; pictures go into CardStore.
import { create } from 'zustand';
import type { CardCopy, CardImage, ImageMode } from '../frame/cardTables';
import type { LlmConfig, ProviderConfig } from '../../../store/configStore';
import { failureMessage } from '../../../services/failureText';
import { createPageSession } from '../../../store/pageSession';
import { quietly } from '../../../store/persistence';
import { pictureTexts } from './pictureTexts';
import {
  artStyle,
  conversionSource,
  convertedPicture,
  DEFAULT_ART_STYLE,
  exportFileName,
  illustratedPicture,
  illustrationPrompt,
  newPicture,
  resolveImageService,
} from './pictureRules';

/** What the flows read of a card. */
export interface PictureCard {
  copy: CardCopy;
  image?: CardImage;
}

export interface PictureState {
  uploading: boolean;
  generating: boolean;
  converting: boolean;
  exporting: boolean;
  artStyle: string;
}

export const initialPictureState = (): PictureState => ({
  uploading: false,
  generating: false,
  converting: false,
  exporting: false,
  artStyle: DEFAULT_ART_STYLE,
});

/** What the flows need of the studio, the command bridge and the web view. */
export interface PictureDeps {
  cards: () => { cards: readonly PictureCard[]; activeCardIndex: number };
  /** Throws when storage refuses the new state (the change stays in memory). */
  setCardImage: (index: number, image?: CardImage) => void;
  settings: () => {
    llmConfig: LlmConfig;
    providerConfigs: Partial<Record<string, ProviderConfig>>;
  };
  setLlmConfig: (fields: Partial<LlmConfig>) => void;
  lang: () => string;
  /** The studio's error line: set, or cleared with the empty text. */
  showError: (text: string) => void;
  canvas: () => { width: number; height: number };
  invoke: (cmd: string, args: Record<string, unknown>) => Promise<unknown>;
  downscale: (file: File) => Promise<string>;
  checkServicePicture: (value: unknown) => Promise<string>;
  frameElement: (index: number) => HTMLElement | undefined;
  renderPng: (element: HTMLElement, width: number, height: number) => Promise<string>;
  download: (name: string, url: string) => void;
}

/** A frame that is not drawn cannot be exported; said so instead of skipping the card. */
export const FRAME_MISSING = '卡片画布尚未绘制';

export function createPictures(deps: PictureDeps) {
  const useStore = create<PictureState>()(initialPictureState);
  const set = (fields: Partial<PictureState>) => useStore.setState(fields);
  // Each opening of the studio is a session: a flow that ends after the page was left still
  // writes its picture, but its flags and messages are dropped with the page.
  const session = createPageSession<PictureState>(set);
  const flow = () => {
    const page = session.current();
    return {
      set: page.setIn,
      show: (text: string) => page.live() && deps.showError(text),
      fail: (label: string, error: unknown) =>
        page.live() && deps.showError(`${label}: ${failureMessage(error)}`),
    };
  };
  const t = () => pictureTexts(deps.lang());
  const activeIndex = () => {
    const { cards, activeCardIndex } = deps.cards();
    return activeCardIndex >= 0 && activeCardIndex < cards.length ? activeCardIndex : -1;
  };
  const cardAt = (index: number) => deps.cards().cards[index];

  function open(): void {
    session.open();
    useStore.setState(initialPictureState(), true);
  }

  async function upload(file: File | undefined): Promise<void> {
    const index = activeIndex();
    if (!file || index === -1) return;
    const page = flow();
    page.set({ uploading: true });
    page.show('');
    try {
      const src = await deps.downscale(file);
      deps.setCardImage(index, newPicture(src, file.name));
    } catch (error) {
      page.fail(t().importFailed, error);
    } finally {
      page.set({ uploading: false });
    }
  }

  async function illustrate(): Promise<void> {
    const index = activeIndex();
    if (index === -1) return;
    const page = flow();
    page.set({ generating: true });
    page.show('');
    try {
      const service = resolveImageService(deps.settings(), deps.lang());
      const copy = cardAt(index).copy;
      const answer = await deps.invoke('image_generate', {
        ...service,
        prompt: illustrationPrompt(copy, deps.lang()),
      });
      const src = await deps.checkServicePicture(answer);
      // The placement of the picture the card has when the answer arrives.
      const previous = cardAt(index)?.image;
      deps.setCardImage(index, illustratedPicture(previous, src, copy.title));
    } catch (error) {
      page.fail(t().illustrationFailed, error);
    } finally {
      page.set({ generating: false });
    }
  }

  async function convert(): Promise<void> {
    const index = activeIndex();
    const noted = index === -1 ? undefined : cardAt(index).image;
    if (!noted) return;
    const style = artStyle(useStore.getState().artStyle);
    const page = flow();
    page.set({ converting: true });
    page.show('');
    try {
      const service = resolveImageService(deps.settings(), deps.lang());
      const answer = await deps.invoke('image_style_transfer', {
        ...service,
        imageDataUrl: conversionSource(noted),
        prompt: style.prompt,
      });
      const src = await deps.checkServicePicture(answer);
      deps.setCardImage(index, convertedPicture(noted, src, style));
    } catch (error) {
      page.fail(t().transformFailed, error);
    } finally {
      page.set({ converting: false });
    }
  }

  /** Writes the active card's picture with some fields changed; nothing without a picture. */
  function editPicture(fields: Partial<CardImage>): void {
    const index = activeIndex();
    const picture = index === -1 ? undefined : cardAt(index).image;
    if (!picture) return;
    // A refused write leaves the change in memory; the stored set keeps its last written state.
    quietly(() => deps.setCardImage(index, { ...picture, ...fields }));
  }

  const restore = () => {
    const index = activeIndex();
    const picture = index === -1 ? undefined : cardAt(index).image;
    if (picture?.originalSrc !== undefined) editPicture({ src: picture.originalSrc });
  };

  function remove(): void {
    const index = activeIndex();
    if (index === -1) return;
    quietly(() => deps.setCardImage(index));
  }

  /** Stores the moved picture of a card (the stage reports a drag of the active card's). */
  function movePicture(x: number, y: number): void {
    editPicture({ x, y });
  }

  async function exportCardPng(index: number): Promise<void> {
    const entry = cardAt(index);
    if (!entry) return;
    const element = deps.frameElement(index);
    if (!element) throw new Error(FRAME_MISSING);
    const { width, height } = deps.canvas();
    const url = await deps.renderPng(element, width, height);
    deps.download(exportFileName(index, entry.copy.title, width, height), url);
  }

  async function exportCards(all: boolean): Promise<void> {
    const { cards, activeCardIndex } = deps.cards();
    if (cards.length === 0) return;
    const page = flow();
    page.set({ exporting: true });
    page.show('');
    const indices = all ? cards.map((_card, at) => at) : [activeCardIndex];
    try {
      for (const index of indices) await exportCardPng(index);
    } catch (error) {
      page.fail(t().exportFailed, error);
    } finally {
      page.set({ exporting: false });
    }
  }

  const chooseImageModel = (fields: { imageProvider: string; imageModel: string }) =>
    deps.setLlmConfig(fields as Partial<LlmConfig>);

  return {
    useStore,
    open,
    close: session.end,
    upload,
    illustrate,
    convert,
    editPicture,
    setMode: (mode: ImageMode) => editPicture({ mode }),
    restore,
    remove,
    movePicture,
    chooseArtStyle: (value: string) => set({ artStyle: value }),
    chooseImageModel,
    exportCurrent: () => exportCards(false),
    exportAll: () => exportCards(true),
  };
}

export type Pictures = ReturnType<typeof createPictures>;
