// What the shell takes from the card pages: the studio, its picture and export blocks, and the
// card store the materials page fills.
export { CardStore, quietly } from './studio/cardStore';
export { CardStudio } from './studio/CardStudio';
export { StudioExportButtons, StudioPictureBlock } from './studio/studioPictures';
