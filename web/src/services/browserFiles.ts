import type { FileFilter } from './fileFilter';

// Text files in browser mode: downloads and a file input.

export function downloadMimeType(filters: FileFilter[]): string {
  return filters[0]?.extensions[0] === 'json' ? 'application/json' : 'text/plain';
}

export function downloadText(text: string, fileName: string, filters: FileFilter[]): void {
  const url = URL.createObjectURL(new Blob([text], { type: downloadMimeType(filters) }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
    URL.revokeObjectURL(url);
  }
}

export function acceptList(filters: FileFilter[]): string {
  return filters.flatMap((f) => f.extensions.map((ext) => `.${ext}`)).join(',');
}

/** The UTF-8 text of a picked file. */
export function readAsText(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error?.message ?? 'file read failed');
    reader.readAsText(file, 'utf-8');
  });
}

/** Lets the user pick one file; resolves with its UTF-8 text, or null when nothing is picked. */
export function pickTextFile(filters: FileFilter[]): Promise<string | null> {
  return new Promise((resolve, reject) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = acceptList(filters);
    input.style.display = 'none';
    let settled = false;
    const finish = (file: File | undefined) => {
      if (settled) return;
      settled = true;
      input.remove();
      if (!file) resolve(null);
      else readAsText(file).then(resolve, reject);
    };
    input.addEventListener('change', () => finish(input.files?.[0]));
    input.addEventListener('cancel', () => finish(undefined));
    document.body.appendChild(input);
    input.click();
  });
}
