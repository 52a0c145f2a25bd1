// The card page as the rail opens it: the studio with its picture and export blocks.
import { CardStudio } from './studio/CardStudio';
import { StudioExportButtons, StudioPictureBlock } from './studio/studioPictures';

export function CardPage() {
  return <CardStudio pictureBlock={<StudioPictureBlock />} exportBlock={<StudioExportButtons />} />;
}
