// The studio's layout presets block: naming, saving, applying and deleting a preset of the
// card settings, and the preset file's export and import.
import { failureMessage } from '../../../services/failureText';
import { quietly } from './cardStore';
import {
  appliedConfig,
  layoutPresetFileName,
  layoutPresetFileText,
  newPresetId,
  parseLayoutPresetFile,
  PRESET_FILE_FILTERS,
  presetToReplace,
  type LayoutPreset,
} from './layoutPresets';
import type { StudioSliceContext } from './studioSlice';

export function createLayoutPresetsSlice({ deps, get, set, session, t }: StudioSliceContext) {
  const cards = deps.cards;

  function selectPreset(id: string): void {
    const preset = cards.useStore.getState().layoutPresets.find((p) => p.id === id);
    set({ selectedPresetId: preset ? id : '', presetName: preset ? preset.name : '' });
  }

  function typePresetName(presetName: string): void {
    const { selectedPresetId } = get();
    const selected = cards.useStore.getState().layoutPresets.find((p) => p.id === selectedPresetId);
    set(
      selected && selected.name !== presetName
        ? { presetName, selectedPresetId: '' }
        : { presetName },
    );
  }

  function savePreset(): void {
    const texts = t();
    const s = get();
    const name = s.presetName.trim();
    if (name === '') return set({ presetStatus: texts.presetNameRequired });
    const store = cards.useStore.getState();
    const existing = presetToReplace(store.layoutPresets, s.selectedPresetId, name);
    const now = deps.now();
    const preset: LayoutPreset = {
      id: existing?.id ?? newPresetId(now, { randomUUID: deps.randomUUID }),
      name,
      config: {
        cardStyle: s.cardStyle,
        emphasisMode: s.emphasisMode,
        themeId: store.themeId,
        customPalette: { ...store.customPalette },
        width: s.width,
        height: s.height,
        titleFont: s.titleFont,
        bodyFont: s.bodyFont,
        hasFooter: s.hasFooter,
      },
      updatedAt: now,
    };
    try {
      cards.saveLayoutPreset(preset);
      set({ selectedPresetId: preset.id, presetName: name, presetStatus: texts.presetSaved });
    } catch (error) {
      set({ selectedPresetId: preset.id, presetName: name, presetStatus: failureMessage(error) });
    }
  }

  function applyPreset(): void {
    const s = get();
    const preset = cards.useStore.getState().layoutPresets.find((p) => p.id === s.selectedPresetId);
    if (!preset) return;
    const c = appliedConfig(preset.config, s.cardStyle);
    quietly(() => cards.setThemeId(c.themeId));
    quietly(() => cards.setCustomPalette(c.customPalette));
    set({
      cardStyle: c.cardStyle,
      emphasisMode: c.emphasisMode,
      width: c.width,
      height: c.height,
      titleFont: c.titleFont,
      bodyFont: c.bodyFont,
      hasFooter: c.hasFooter,
      presetName: preset.name,
      presetStatus: t().presetApplied,
    });
  }

  function deletePreset(): void {
    const { selectedPresetId } = get();
    if (selectedPresetId === '') return;
    quietly(() => cards.removeLayoutPreset(selectedPresetId));
    set({ selectedPresetId: '', presetName: '', presetStatus: t().presetDeleted });
  }

  async function exportPresets(): Promise<void> {
    const texts = t();
    const presets = cards.useStore.getState().layoutPresets;
    if (presets.length === 0) return set({ presetStatus: texts.noPresetsToExport });
    const page = session.current().setIn;
    const now = deps.now();
    try {
      const written = await deps.saveTextFile(
        layoutPresetFileText(presets, now),
        layoutPresetFileName(new Date(now)),
        PRESET_FILE_FILTERS,
      );
      if (written) page({ presetStatus: texts.presetsExported });
    } catch (error) {
      page({ presetStatus: `${texts.presetExportFailed}: ${failureMessage(error)}` });
    }
  }

  async function importPresets(): Promise<void> {
    const texts = t();
    const page = session.current().setIn;
    try {
      const text = await deps.openTextFile(PRESET_FILE_FILTERS);
      if (text === null) return;
      const presets = parseLayoutPresetFile(text);
      cards.importLayoutPresets(presets);
      page({ presetStatus: `${texts.presetsImported} (${presets.length})` });
    } catch (error) {
      page({ presetStatus: `${texts.presetImportFailed}: ${failureMessage(error)}` });
    }
  }

  return {
    selectPreset,
    typePresetName,
    savePreset,
    applyPreset,
    deletePreset,
    exportPresets,
    importPresets,
  };
}
