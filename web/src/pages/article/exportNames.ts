import { utcDateStamp } from '../../services/textFiles';
import type { FileFilter } from '../../services/fileFilter';

/** "article-YYYY-MM-DD.md" / ".html", today's date in UTC. */
export function articleFileName(extension: 'md' | 'html', now: Date = new Date()): string {
  return `article-${utcDateStamp(now)}.${extension}`;
}

export const MARKDOWN_EXPORT_FILTERS: FileFilter[] = [{ name: 'Markdown', extensions: ['md'] }];
export const HTML_EXPORT_FILTERS: FileFilter[] = [{ name: 'HTML', extensions: ['html'] }];
export const MARKDOWN_IMPORT_FILTERS: FileFilter[] = [
  { name: 'Markdown/Text', extensions: ['md', 'txt'] },
];
