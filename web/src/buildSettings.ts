declare const __QUORVEL_UPDATE_PAGE_URL__: string;

/** The product page that the update check reads and the update notice opens (build setting). */
export const updatePageUrl: string = __QUORVEL_UPDATE_PAGE_URL__;

/** The built-in version of the interface, the same as the program's. */
export const APP_VERSION = '0.1.1';
