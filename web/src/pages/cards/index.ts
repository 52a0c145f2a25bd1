// What the shell takes from the card pages: the card store the materials page fills, and the
// card page (the studio with its picture and export blocks) as a script chunk of its own.
export { CardStore, quietly } from './studio/cardStore';

export const loadCardPage = () => import('./CardPage');
