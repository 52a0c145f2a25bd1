// The card page as the rail opens it: the studio with its picture and export blocks.
import { CardStudio, type CardStudioProps } from './studio/CardStudio';
import { StudioExportButtons, StudioPictureBlock } from './studio/studioPictures';

export function CardPage({ openMode }: Pick<CardStudioProps, 'openMode'>) {
  return (
    <CardStudio
      openMode={openMode}
      pictureBlock={<StudioPictureBlock />}
      exportBlock={<StudioExportButtons />}
    />
  );
}
