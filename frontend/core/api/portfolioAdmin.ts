import { seg, withQuery, type HttpClient } from './http';

type Id = string | number;
type FieldValues = Record<string, string | number | boolean | null | undefined>;

const portfolioPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}`;

/** Every field that is not null as a text part, plus the file. */
function multipart(fields: FieldValues, fileField: string, file: Blob): FormData {
  const form = new FormData();
  for (const [key, value] of Object.entries(fields)) {
    if (value !== null && value !== undefined) form.append(key, String(value));
  }
  form.append(fileField, file);
  return form;
}

const SETTINGS_SECTIONS = {
  Company: 'company',
  Invoice: 'invoice',
  Tax: 'tax',
  Notification: 'notification',
  Security: 'security',
  Integration: 'integration',
  PaymentGateway: 'payment-gateways',
} as const;

type SectionName = keyof typeof SETTINGS_SECTIONS;
type SectionOperations = {
  [K in SectionName as `get${K}Settings`]: (portfolioId: Id) => Promise<unknown>;
} & {
  [K in SectionName as `update${K}Settings`]: (portfolioId: Id, body: unknown) => Promise<unknown>;
};

/** Creating, reading, changing and deleting portfolios, their logo and their settings. */
export function portfolioAdminApi(http: HttpClient) {
  const sectionOperations = {} as Record<string, unknown>;
  for (const [name, section] of Object.entries(SETTINGS_SECTIONS)) {
    const path = (portfolioId: Id) => `${portfolioPath(portfolioId)}/settings/${section}`;
    sectionOperations[`get${name}Settings`] = (portfolioId: Id) => http.request(path(portfolioId));
    sectionOperations[`update${name}Settings`] = (portfolioId: Id, body: unknown) =>
      http.sendJson('PUT', path(portfolioId), body);
  }

  return {
    /** JSON without a logo; multipart (text parts plus `logo`) with one. */
    createPortfolio: (fields: FieldValues, logo?: Blob | null) =>
      logo ? http.sendForm('POST', '/portfolios', multipart(fields, 'logo', logo)) : http.sendJson('POST', '/portfolios', fields),
    getPortfolio: (portfolioId: Id) => http.request(portfolioPath(portfolioId)),
    updatePortfolio: (portfolioId: Id, changes: FieldValues) => http.sendJson('PATCH', portfolioPath(portfolioId), changes),
    deletePortfolio: (portfolioId: Id) => http.request(portfolioPath(portfolioId), { method: 'DELETE' }),
    uploadPortfolioAvatar: (portfolioId: Id, file: Blob) =>
      http.sendForm('POST', `${portfolioPath(portfolioId)}/logo/avatar`, multipart({}, 'avatar', file)),
    uploadPortfolioLogo: (
      portfolioId: Id,
      payload: { file?: Blob; base64?: string; fieldName?: string; userId?: Id },
    ) => {
      const path = `${portfolioPath(portfolioId)}/logo`;
      if (payload.file) {
        return http.sendForm('POST', path, multipart({ user_id: payload.userId }, payload.fieldName ?? 'logo', payload.file));
      }
      if (payload.base64) {
        const body: Record<string, unknown> = { [payload.fieldName ?? 'logo_base64']: payload.base64 };
        if (payload.userId !== undefined) body.user_id = payload.userId;
        return http.sendJson('POST', path, body);
      }
      return Promise.reject(new Error('uploadPortfolioLogo requires either a file or base64 payload'));
    },

    getSettings: (portfolioId: Id) => http.request(`${portfolioPath(portfolioId)}/settings`),
    getSetting: (portfolioId: Id, key: string) =>
      http.request(`${portfolioPath(portfolioId)}/settings/${encodeURIComponent(key)}`),
    updateSettings: (portfolioId: Id, body: unknown) => http.sendJson('PUT', `${portfolioPath(portfolioId)}/settings`, body),
    resetSettings: (portfolioId: Id) => http.sendJson('POST', `${portfolioPath(portfolioId)}/settings/reset`, {}),
    exportSettings: async (portfolioId: Id, format = 'json') => {
      try {
        return await http.request(withQuery(`${portfolioPath(portfolioId)}/settings/export`, { format }));
      } catch {
        throw new Error('Failed to export settings');
      }
    },
    importSettings: (portfolioId: Id, file: Blob) =>
      http.sendForm('POST', `${portfolioPath(portfolioId)}/settings/import`, multipart({}, 'file', file)),
    ...(sectionOperations as SectionOperations),
  };
}
