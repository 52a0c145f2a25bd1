// Shared looks of the card studio's panels: headings, fields, buttons, choice groups.
import type { CSSProperties, ReactNode } from 'react';

export const fieldLook: CSSProperties = {
  width: '100%',
  border: '1px solid var(--border)',
  borderRadius: 5,
  backgroundColor: 'var(--bg-input)',
  color: 'var(--text-primary)',
  padding: '5px 7px',
  fontSize: 13,
  fontFamily: 'inherit',
};

export const textAreaLook: CSSProperties = { ...fieldLook, resize: 'vertical', lineHeight: 1.45 };

export function buttonLook(primary = false, disabled = false): CSSProperties {
  return {
    padding: '6px 12px',
    fontSize: 13,
    borderRadius: 6,
    border: primary ? '1px solid var(--accent)' : '1px solid var(--border)',
    backgroundColor: primary ? 'var(--accent)' : 'transparent',
    color: primary ? '#fff' : 'var(--text-primary)',
    cursor: disabled ? 'default' : 'pointer',
    opacity: disabled ? 0.5 : 1,
    whiteSpace: 'nowrap',
  };
}

export const smallButtonLook = (disabled = false): CSSProperties => ({
  ...buttonLook(false, disabled),
  padding: '3px 9px',
  fontSize: 12,
});

/** A caption over a group of controls, as FieldLabel draws it (a group has no one control). */
export function GroupCaption({ caption, children }: { caption: string; children: ReactNode }) {
  return (
    <div>
      <div
        style={{ fontSize: 12, fontWeight: 600, color: 'var(--text-secondary)', marginBottom: 5 }}
      >
        {caption}
      </div>
      {children}
    </div>
  );
}

export function PanelHeading({ children }: { children: ReactNode }) {
  return <h2 style={{ fontSize: 14, fontWeight: 700, margin: 0, marginBottom: 12 }}>{children}</h2>;
}

export function Stack({ gap = 12, children }: { gap?: number; children: ReactNode }) {
  return <div style={{ display: 'flex', flexDirection: 'column', gap }}>{children}</div>;
}

/** A choice in a group: marked in the interface's accent colour when chosen. */
export function ChoiceButton({
  chosen,
  disabled = false,
  title,
  onClick,
  children,
  data,
}: {
  chosen: boolean;
  disabled?: boolean;
  title?: string;
  onClick: () => void;
  children: ReactNode;
  data?: Record<string, string>;
}) {
  return (
    <button
      type="button"
      aria-pressed={chosen}
      disabled={disabled}
      title={title}
      onClick={onClick}
      {...data}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 5,
        padding: '5px 6px',
        fontSize: 12,
        textAlign: 'left',
        borderRadius: 6,
        border: chosen ? '1px solid var(--accent)' : '1px solid var(--border)',
        backgroundColor: chosen
          ? 'color-mix(in srgb, var(--accent) 18%, transparent)'
          : 'transparent',
        color: 'var(--text-primary)',
        cursor: disabled ? 'default' : 'pointer',
        opacity: disabled ? 0.4 : 1,
        minWidth: 0,
      }}
    >
      {children}
    </button>
  );
}

export function TwoColumns({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div
      role="group"
      aria-label={label}
      style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 6 }}
    >
      {children}
    </div>
  );
}

export const hintLook: CSSProperties = {
  fontSize: 11,
  color: 'var(--text-secondary)',
  lineHeight: 1.45,
  margin: 0,
};
