/** Service addresses fixed at build time; no run-time input changes them. */
export interface ServiceAddresses {
  /** Messages API (the `anthropic` provider); "/v1/messages" follows. */
  anthropicApiBase: string;
  /** GitHub's API, for the Copilot token exchange. */
  githubApiBase: string;
  /** The Copilot chat API (chat completions and model list). */
  copilotApiBase: string;
  /** The GitHub Models inference endpoint, for tokens that need no exchange. */
  githubModelsBase: string;
  /** SiliconFlow's API, for its model list. */
  siliconflowApiBase: string;
  /** The product web site, sent to openrouter as the referrer. */
  productSiteUrl: string;
  /** The WeChat Read page where a user obtains an API key. */
  wereadKeyPageUrl: string;
  /** The tip-payment service's origin: the payment commands' `baseUrl`, and the base of the page's own requests in browser mode. */
  paymentServiceBase: string;
}

declare const __QUORVEL_SERVICE_ADDRESSES__: ServiceAddresses;

export const serviceAddresses: ServiceAddresses = __QUORVEL_SERVICE_ADDRESSES__;
