// The layout presets block of the settings panel; every result goes to its status line.
import { useCardStore } from './cardStore';
import { fieldLook, smallButtonLook } from './controls';
import { studio } from './studioStore';
import type { StudioTexts } from './studioTexts';

export function PresetsBlock({ t }: { t: StudioTexts }) {
  const presets = useCardStore((s) => s.layoutPresets);
  const { selectedPresetId, presetName, presetStatus } = studio.useStore();
  const none = selectedPresetId === '';
  return (
    <section className="card-presets" style={{ display: 'flex', flexDirection: 'column', gap: 7 }}>
      <h3 style={{ margin: 0, fontSize: 12, fontWeight: 600, color: 'var(--text-secondary)' }}>
        {t.presets}
      </h3>
      <div style={{ display: 'flex', gap: 6 }}>
        <select
          className="preset-select"
          aria-label={t.presets}
          value={selectedPresetId}
          onChange={(e) => studio.selectPreset(e.target.value)}
          style={{ ...fieldLook, flex: 1, minWidth: 0 }}
        >
          <option value="">{t.noPreset}</option>
          {presets.map((preset, at) => (
            <option key={`${at}:${preset.id}`} value={preset.id}>
              {preset.name}
            </option>
          ))}
        </select>
        <button
          type="button"
          className="preset-apply"
          disabled={none}
          onClick={() => studio.applyPreset()}
          style={smallButtonLook(none)}
        >
          {t.applyPreset}
        </button>
      </div>
      <div style={{ display: 'flex', gap: 6 }}>
        <input
          className="preset-name"
          aria-label={t.presetName}
          placeholder={t.presetNamePlaceholder}
          value={presetName}
          onChange={(e) => studio.typePresetName(e.target.value)}
          style={{ ...fieldLook, flex: 1, minWidth: 0 }}
        />
        <button
          type="button"
          className="preset-save"
          onClick={() => studio.savePreset()}
          style={smallButtonLook()}
        >
          {t.savePreset}
        </button>
      </div>
      <div style={{ display: 'flex', gap: 6 }}>
        <button
          type="button"
          className="preset-import"
          onClick={() => void studio.importPresets()}
          style={smallButtonLook()}
        >
          {t.importPresets}
        </button>
        <button
          type="button"
          className="preset-export"
          onClick={() => void studio.exportPresets()}
          style={smallButtonLook()}
        >
          {t.exportPresets}
        </button>
        <button
          type="button"
          className="preset-delete"
          disabled={none}
          onClick={() => studio.deletePreset()}
          style={{ ...smallButtonLook(none), marginLeft: 'auto' }}
        >
          {t.deletePreset}
        </button>
      </div>
      {presetStatus !== '' && (
        <p
          className="preset-status"
          role="status"
          style={{ margin: 0, fontSize: 11, color: 'var(--text-secondary)', lineHeight: 1.45 }}
        >
          {presetStatus}
        </p>
      )}
    </section>
  );
}
