// @vitest-environment jsdom
import { act, useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { $, mount, unmount } from '../testing/componentHost';
import { flushPendingEdits } from '../store/pendingEdits';
import { DraftInput } from './DraftFields';

afterEach(unmount);

/** A store of one text, with its commits recorded, and a way to change it from outside. */
function fixture(initial = 'start') {
  const commits: string[] = [];
  let setOutside!: (text: string) => void;
  function Host() {
    const [stored, setStored] = useState(initial);
    setOutside = setStored;
    return (
      <DraftInput
        className="field"
        value={stored}
        onCommit={(text) => {
          commits.push(text);
          setStored(text);
        }}
      />
    );
  }
  mount(<Host />);
  return {
    commits,
    field: () => $<HTMLInputElement>('.field')!,
    outside: (text: string) => act(() => setOutside(text)),
  };
}

function type(field: HTMLInputElement, value: string) {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field, value);
  act(() => {
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('a draft field', () => {
  it('shows each key at once and hands the last text over once, after a pause', async () => {
    const { commits, field } = fixture();
    for (const text of ['h', 'ht', 'htt', 'http']) type(field(), text);
    expect(field().value).toBe('http');
    await vi.waitFor(() => expect(commits).toEqual(['http']));
  });

  it.each([
    [
      'leaving the field',
      (field: HTMLInputElement) =>
        field.dispatchEvent(new FocusEvent('focusout', { bubbles: true })),
    ],
    ['a reader flushing the pending edits', () => flushPendingEdits()],
    ['the field going away', () => unmount()],
  ])('hands the pending text over at once on %s', (_name, event) => {
    const { commits, field } = fixture();
    type(field(), 'typed');
    act(() => event(field()));
    expect(commits).toEqual(['typed']);
    // Nothing is handed over twice.
    flushPendingEdits();
    expect(commits).toEqual(['typed']);
  });

  it('takes a change of the store made elsewhere, but never over keys not yet handed over', () => {
    const { commits, field, outside } = fixture();
    outside('reset');
    expect(field().value).toBe('reset');
    type(field(), 'reset!');
    outside('answer');
    expect(field().value).toBe('reset!');
    flushPendingEdits();
    expect(commits).toEqual(['reset!']);
    outside('later');
    expect(field().value).toBe('later');
  });
});
