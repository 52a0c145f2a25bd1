// The materials page: the source tabs (only WeChat Read works) over the importer, whose output
// goes to the shell with its target.
import { useLang } from '../../i18n/langStore';
import type { OutputTarget } from '../../store/pages';
import { PageFrame } from '../../components/PageFrame';
import { materialsTexts } from './materialsTexts';
import * as s from './materialsStyles';
import { WeReadImporter } from './WeReadImporter';

export interface MaterialsPageProps {
  onOutput: (text: string, target: OutputTarget) => void;
  /** True while the article editor holds text that is not saved as the draft. */
  articleUnsaved: () => boolean;
}

const LATER_SOURCES = ['Notion', 'Obsidian'];

export function MaterialsPage({ onOutput, articleUnsaved }: MaterialsPageProps) {
  const t = materialsTexts(useLang());
  return (
    <PageFrame page="materials">
      <div style={s.pageStyle}>
        <header style={s.headStyle}>
          <h1 style={s.headingStyle}>{t.heading}</h1>
          <p style={s.introStyle}>{t.intro}</p>
          <div role="tablist" style={s.tabRowStyle}>
            <span role="tab" aria-selected="true" style={s.activeTabStyle}>
              {t.tabWeRead}
            </span>
            {LATER_SOURCES.map((name) => (
              <span
                key={name}
                role="tab"
                aria-selected="false"
                aria-disabled="true"
                title={t.comingSoon}
                style={s.disabledTabStyle}
              >
                {name}
              </span>
            ))}
          </div>
        </header>
        <div style={s.panelHostStyle}>
          <WeReadImporter onOutput={onOutput} articleUnsaved={articleUnsaved} />
        </div>
      </div>
    </PageFrame>
  );
}
