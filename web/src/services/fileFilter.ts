/** One entry of a file dialog's filter: a display name and extensions without the dot. */
export interface FileFilter {
  name: string;
  extensions: string[];
}
