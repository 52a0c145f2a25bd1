// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { $, mount, unmount } from '../../../testing/componentHost';
import { ThemeMiniature } from './ThemeMiniature';

afterEach(() => unmount());

/** The face's rows from top to bottom: the space above and below each, as styled. */
function rows() {
  return [...$('.theme-miniature')!.children].map((row) => {
    const style = (row as HTMLElement).style;
    return { above: style.marginTop || '0', below: style.marginBottom || '0' };
  });
}

describe('ThemeMiniature', () => {
  it.each(['plain-theme', 'tavin-red-annotation', 'tavin-apricot-paper'])(
    '%s: title 7 px, lead 7 px and heading row 6 px above what follows; body lines 4 px apart; the tag chip right under them',
    (id) => {
      mount(<ThemeMiniature summary={{ id, name: id, primary: '#123456' }} />);
      expect(rows()).toEqual([
        { above: '0', below: '7px' },
        { above: '0', below: '7px' },
        { above: '0', below: '6px' },
        { above: '0px', below: '0' },
        { above: '4px', below: '0' },
        { above: '0', below: '0' },
      ]);
      const chip = $('.theme-miniature')!.lastElementChild as HTMLElement;
      expect([chip.style.width, chip.style.height, chip.style.background]).toEqual([
        '24px',
        '5px',
        'rgb(18, 52, 86)',
      ]);
    },
  );
});
