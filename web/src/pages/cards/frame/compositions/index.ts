// The registry of the style compositions: how a card style arranges the copy in the content area.
import type { Composition } from '../compositionParts';
import { Bauhaus } from './bauhaus';
import { Chinese } from './chinese';
import { Cyber } from './cyber';
import { Editorial } from './editorial';
import { Impressionist } from './impressionist';
import { Swiss } from './swiss';
import { Wabi } from './wabi';

const COMPOSITIONS: Record<string, Composition> = {
  editorial: Editorial,
  swiss: Swiss,
  chinese: Chinese,
  bauhaus: Bauhaus,
  wabi: Wabi,
  cyber: Cyber,
  impressionist: Impressionist,
};

/** The composition of a style and the id it is drawn as; an unknown style is drawn as `editorial`. */
export function compositionOf(style: string): { id: string; draw: Composition } {
  return Object.hasOwn(COMPOSITIONS, style)
    ? { id: style, draw: COMPOSITIONS[style] }
    : { id: 'editorial', draw: Editorial };
}
