import { seg, withQuery, type HttpClient } from './http';

type Id = string | number;

/** The twelve fields the client dialogs write. */
export interface ClientBody {
  first_name: string;
  last_name: string;
  email: string;
  phone: string;
  company: string;
  address: string;
  city: string;
  state: string;
  zip_code: string;
  country: string;
  payment_terms: number;
  notes: string;
}

const clientsPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/clients`;

/** A portfolio's clients (CRM records) and their overview figures. */
export function clientApi(http: HttpClient) {
  return {
    getClients: (portfolioId: Id) => http.request(clientsPath(portfolioId)),
    getClient: (portfolioId: Id, clientId: Id) => http.request(`${clientsPath(portfolioId)}/${seg(clientId)}`),
    createClient: (portfolioId: Id, body: ClientBody) => http.sendJson('POST', clientsPath(portfolioId), body),
    updateClient: (portfolioId: Id, clientId: Id, body: Partial<ClientBody>) =>
      http.sendJson('PATCH', `${clientsPath(portfolioId)}/${seg(clientId)}`, body),
    deleteClient: (portfolioId: Id, clientId: Id) =>
      http.request(`${clientsPath(portfolioId)}/${seg(clientId)}`, { method: 'DELETE' }),
    getClientsOverview: (portfolioId: Id) =>
      http.request(withQuery(`${clientsPath(portfolioId)}/overview`, { portfolio_id: portfolioId })),
  };
}
