// The card page as the rail opens it: the studio with its picture and export blocks.
import { CardStudio, StudioExportButtons, StudioPictureBlock } from '../pages/cards';
import type { CardStudioProps } from '../pages/cards/studio/CardStudio';

export function CardPage({ openMode }: Pick<CardStudioProps, 'openMode'>) {
  return (
    <CardStudio
      openMode={openMode}
      pictureBlock={<StudioPictureBlock />}
      exportBlock={<StudioExportButtons />}
    />
  );
}
