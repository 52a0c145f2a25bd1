declare const __QUORVEL_UPDATE_PAGE_URL__: string;
declare const __QUORVEL_PAYMENT_PROVIDERS__: string;

/** The product page that the update check reads and the update notice opens (build setting). */
export const updatePageUrl: string = __QUORVEL_UPDATE_PAGE_URL__;

/** The built-in version of the interface, the same as the program's. */
export const APP_VERSION = '0.1.1';

/** The payment providers the tip dialog offers: ids separated by commas (build setting). */
export const paymentProvidersSetting: string = __QUORVEL_PAYMENT_PROVIDERS__;
