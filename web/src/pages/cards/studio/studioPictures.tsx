// The picture flows wired to the studio: CardStore, the settings, the studio's error line and
// canvas, the command bridge, and the stage's registered frames.
import { useLayoutEffect } from 'react';
import { invokeCommand } from '../../../bridge/commands';
import { useLang, useLangStore } from '../../../i18n/langStore';
import { useConfigStore } from '../../../store/configStore';
import { downloadDataUrl, renderCardPng } from './cardExport';
import { CardStore, useCardStore } from './cardStore';
import { ExportButtons, PictureBlock } from '../pictures/PictureBlock';
import { checkServicePicture, downscaleCardImage } from '../pictures/pictureImage';
import { createPictures } from '../pictures/pictureStore';
import { stage } from '../stage/stageStore';
import { studio } from './studioStore';

export const pictures = createPictures({
  cards: () => CardStore.useStore.getState(),
  setCardImage: CardStore.setCardImage,
  settings: () => useConfigStore.getState(),
  setLlmConfig: (fields) => useConfigStore.getState().setLlmConfig(fields),
  lang: () => useLangStore.getState().lang,
  showError: (text) => studio.setError(text),
  canvas: () => {
    const { width, height } = studio.useStore.getState();
    return { width, height };
  },
  invoke: invokeCommand,
  downscale: downscaleCardImage,
  checkServicePicture,
  frameElement: stage.cardFrameElement,
  renderPng: renderCardPng,
  download: downloadDataUrl,
});

export function StudioPictureBlock() {
  const lang = useLang();
  const count = useCardStore((s) => s.cards.length);
  const image = useCardStore((s) => s.cards[s.activeCardIndex]?.image);
  useLayoutEffect(() => {
    pictures.open();
    return () => pictures.close();
  }, []);
  return <PictureBlock lang={lang} pictures={pictures} cardCount={count} image={image} />;
}

export function StudioExportButtons() {
  const lang = useLang();
  const count = useCardStore((s) => s.cards.length);
  return <ExportButtons lang={lang} pictures={pictures} cardCount={count} />;
}
