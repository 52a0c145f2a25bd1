// The card studio's page state, concern by concern, and the state every opening starts from.
import type { CardCopy } from '../frame/cardTables';
import { SAMPLE_CARD } from '../frame/sampleCard';
import { cardCopyAiDefaults } from './cardCopyAi';

export type GenerationMode = 'manual' | 'ai';

/** The manual form and the flows' shared error line and busy flag. */
export interface FormState {
  mode: GenerationMode;
  form: CardCopy;
  error: string;
  busy: boolean;
}

export interface StudioSettings {
  cardStyle: string;
  emphasisMode: string;
  width: number;
  height: number;
  titleFont: number;
  bodyFont: number;
  hasFooter: boolean;
}

export interface PanelWidths {
  contentWidth: number;
  settingsWidth: number;
}

export interface AiCopyState {
  writingStyle: string;
  density: number;
  minCount: number;
  instruction: string;
  selectedModel: string;
  highlights: string;
  copied: boolean;
}

export interface PresetsState {
  selectedPresetId: string;
  presetName: string;
  presetStatus: string;
}

export interface StudioState
  extends FormState, StudioSettings, PanelWidths, AiCopyState, PresetsState {}

export const cloneCopy = (copy: CardCopy): CardCopy => ({
  ...copy,
  sections: copy.sections.map((s) => ({ ...s })),
});

export function initialStudioState(): StudioState {
  return {
    mode: 'manual',
    form: cloneCopy(SAMPLE_CARD),
    cardStyle: 'editorial',
    emphasisMode: 'numbers',
    width: 1080,
    height: 1440,
    titleFont: 64,
    bodyFont: 28,
    hasFooter: true,
    contentWidth: 380,
    settingsWidth: 280,
    error: '',
    busy: false,
    ...cardCopyAiDefaults(),
    selectedModel: '',
    highlights: '',
    copied: false,
    selectedPresetId: '',
    presetName: '',
    presetStatus: '',
  };
}
