// The registry of the visual layouts that the layout styles may take in place of their
// composition.
import type { Composition } from '../compositionParts';
import { layoutOf } from '../layoutRules';
import { Chips } from './chips';
import { Contrast } from './contrast';
import { Numbers } from './numbers';
import { Quote } from './quote';

const LAYOUTS = { numbers: Numbers, quote: Quote, chips: Chips, contrast: Contrast };

/** The layout of an id and the id it is drawn as; an unknown id is drawn as `contrast`. */
export function visualLayoutOf(layout: string): { id: string; draw: Composition } {
  const id = layoutOf(layout);
  return { id, draw: LAYOUTS[id] };
}
