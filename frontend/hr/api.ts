// HR documents: templates, employer signatures, drafting, contracts and the public signing page.
import { http, seg, withQuery, type RequestOptions } from '@/core/api';
import { replyData, replyOutcome, type Client, type Employee, type SigningEvent } from '@/core/api/contract';
import type { components } from '@/core/api/generated/contract';
import { isObject } from '@/core/lib/reply';
import type { CompanyFacts } from './shared/documentText';

type Id = string | number;
type Schemas = components['schemas'];

/** The records exactly as the service sends them. */
export type DocumentTemplate = Schemas['DocumentTemplate'];
export type EmployerSignature = Schemas['EmployerSignature'];
/** A contract; the reply to the member who just sent it, or minted a link, also carries the link. */
export type Contract = Schemas['Contract'] & Partial<Pick<Schemas['IssuedContract'], 'sign_token' | 'sign_url'>>;
export type IssuedContract = Schemas['IssuedContract'];
export type PublicContract = Schemas['PublicContract'];

export type { SigningEvent } from '@/core/api/contract';

export type TemplateKind = 'policy' | 'contract';

export interface GenerateDocumentRequest {
  person_type?: 'employee' | 'template' | 'client';
  document_type: string;
  person?: Record<string, unknown>;
  employee?: Record<string, unknown>;
  additional_details: Record<string, unknown>;
  extra_context?: string;
}

const templatesPath = (portfolioId: Id, kind: TemplateKind) =>
  `/portfolios/${seg(portfolioId)}/${kind === 'policy' ? 'policies' : 'contracts'}/templates`;
const signaturesPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/contracts/employer-signatures`;
const contractsPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/contracts`;

/** The signer on the public page is nobody's session: no stored token, and a 401 signs nobody out. */
const ANONYMOUS: RequestOptions = { headers: { Authorization: '' }, noRenewal: true };
/** The same options for every public HR page (signing, acknowledging). */
export const PUBLIC_REQUEST = ANONYMOUS;

// Policy and contract templates share one record and one reply; their routes differ.
const templateList = (kind: TemplateKind) => (kind === 'policy' ? 'listPolicyTemplates' : 'listContractTemplates');

export const templatesApi = {
  list: async (portfolioId: Id, kind: TemplateKind): Promise<DocumentTemplate[]> =>
    (await replyData(templateList(kind), http.request(templatesPath(portfolioId, kind)), 'Failed to load templates')).templates,
  create: async (portfolioId: Id, kind: TemplateKind, body: Record<string, unknown>): Promise<DocumentTemplate> =>
    (
      await replyData(
        'createContractTemplate',
        http.sendJson('POST', templatesPath(portfolioId, kind), body),
        'Failed to save template',
      )
    ).template,
  update: async (portfolioId: Id, kind: TemplateKind, id: Id, body: Record<string, unknown>): Promise<DocumentTemplate> =>
    (
      await replyData(
        'updateContractTemplate',
        http.sendJson('PATCH', `${templatesPath(portfolioId, kind)}/${seg(id)}`, body),
        'Failed to save template',
      )
    ).template,
  remove: (portfolioId: Id, kind: TemplateKind, id: Id) =>
    replyOutcome(
      http.request(`${templatesPath(portfolioId, kind)}/${seg(id)}`, { method: 'DELETE' }),
      'Failed to delete template',
      'Template deleted',
    ),
};

export const signaturesApi = {
  list: async (portfolioId: Id): Promise<EmployerSignature[]> =>
    (await replyData('listEmployerSignatures', http.request(signaturesPath(portfolioId)), 'Failed to load signatures'))
      .signatures,
  create: async (portfolioId: Id, body: Record<string, unknown>): Promise<EmployerSignature> =>
    (
      await replyData(
        'createEmployerSignature',
        http.sendJson('POST', signaturesPath(portfolioId), body),
        'Failed to save signature',
      )
    ).signature,
  remove: (portfolioId: Id, id: Id) =>
    replyOutcome(
      http.request(`${signaturesPath(portfolioId)}/${seg(id)}`, { method: 'DELETE' }),
      'Failed to delete signature',
      'Signature deleted',
    ),
  setDefault: (portfolioId: Id, id: Id) =>
    replyOutcome(
      http.sendJson('POST', `${signaturesPath(portfolioId)}/${seg(id)}/default`, {}),
      'Failed to set the default signature',
      'Default signature set',
    ),
};

/** Sending, reminding and minting a link all reply with the contract and its fresh link. */
const issued = async (pending: Promise<unknown>, fallback: string): Promise<IssuedContract> =>
  replyData('sendContract', pending, fallback);
/** Every other change replies with the contract as it now stands. */
const changed = async (pending: Promise<unknown>, fallback: string): Promise<Contract> =>
  (await replyData('updateContract', pending, fallback)).contract;

export const contractsApi = {
  list: async (portfolioId: Id): Promise<Contract[]> =>
    (await replyData('listContracts', http.request(contractsPath(portfolioId)), 'Failed to load contracts')).contracts,
  create: async (portfolioId: Id, body: Record<string, unknown>): Promise<Contract> =>
    (await replyData('createContract', http.sendJson('POST', contractsPath(portfolioId), body), 'Failed to create contract'))
      .contract,
  update: (portfolioId: Id, id: Id, body: Record<string, unknown>) =>
    changed(http.sendJson('PATCH', `${contractsPath(portfolioId)}/${seg(id)}`, body), 'Failed to save contract'),
  remove: (portfolioId: Id, id: Id) =>
    replyOutcome(
      http.request(`${contractsPath(portfolioId)}/${seg(id)}`, { method: 'DELETE' }),
      'Failed to delete contract',
      'Contract deleted',
    ),
  send: (portfolioId: Id, id: Id, employerSignatureId?: Id, countersign?: boolean) =>
    issued(
      http.sendJson('POST', `${contractsPath(portfolioId)}/${seg(id)}/send`, {
        ...(employerSignatureId === undefined ? {} : { employer_signature_id: Number(employerSignatureId) }),
        ...(countersign === undefined ? {} : { countersign }),
      }),
      'Send failed',
    ),
  /** Mails a fresh link; the one sent before stops working. */
  remind: (portfolioId: Id, id: Id) =>
    issued(http.sendJson('POST', `${contractsPath(portfolioId)}/${seg(id)}/remind`, {}), 'Reminder failed'),
  voidContract: (portfolioId: Id, id: Id, reason: string) =>
    changed(http.sendJson('POST', `${contractsPath(portfolioId)}/${seg(id)}/void`, { reason }), 'Void failed'),
  countersign: (portfolioId: Id, id: Id, employerSignatureId: Id) =>
    changed(
      http.sendJson('POST', `${contractsPath(portfolioId)}/${seg(id)}/countersign`, {
        employer_signature_id: Number(employerSignatureId),
      }),
      'Counter-signing failed',
    ),
  trail: async (portfolioId: Id, id: Id): Promise<SigningEvent[]> =>
    (
      await replyData(
        'contractSigningTrail',
        http.request(`${contractsPath(portfolioId)}/${seg(id)}/trail`),
        'The signing record could not be loaded',
      )
    ).events,
  /** A fresh signing link to copy, without mail; the link sent before stops working. */
  mintSigningLink: (portfolioId: Id, id: Id) =>
    issued(http.sendJson('POST', `${contractsPath(portfolioId)}/${seg(id)}/signing-link`, {}), 'New link failed'),
  pdf: (portfolioId: Id, id: Id, unsigned: boolean, inline = false) =>
    http.download(
      withQuery(`/contracts/${seg(id)}/pdf`, {
        portfolio_id: portfolioId,
        unsigned: unsigned ? 1 : null,
        inline: inline ? 1 : null,
      }),
    ),
  emailPdf: (portfolioId: Id, id: Id, unsigned: boolean) =>
    replyOutcome(
      http.sendJson(
        'POST',
        withQuery(`/contracts/${seg(id)}/email-pdf`, { portfolio_id: portfolioId, unsigned: unsigned ? 1 : null }),
        {},
      ),
      'Email failed',
      'PDF sent',
    ),
};

export const publicContractApi = {
  read: (token: string): Promise<PublicContract> =>
    replyData('publicContract', http.request(withQuery('/contracts/sign', { token }), ANONYMOUS), 'Contract not found'),
  sign: (token: string, body: { contract_id: unknown; name: string; signature_data_url: string }) =>
    replyOutcome(
      http.request(withQuery('/contracts/sign', { token }), { ...ANONYMOUS, method: 'POST', body: JSON.stringify(body) }),
      'Sign failed',
      'Contract signed',
    ),
  decline: (token: string, body: { contract_id: unknown; reason: string }) =>
    replyOutcome(
      http.request(withQuery('/contracts/sign/decline', { token }), {
        ...ANONYMOUS,
        method: 'POST',
        body: JSON.stringify(body),
      }),
      'Decline failed',
      'Contract declined',
    ),
};

export const draftingApi = {
  /** The drafted text and how many tokens drafting used. */
  generate: async (body: GenerateDocumentRequest): Promise<{ content: string; tokens: string }> => {
    const drafted = await replyData(
      'generateDocument',
      http.sendJson('POST', '/ai/generate-document', body),
      'Generation failed',
    );
    return { content: drafted.content, tokens: String(drafted.usage.total_tokens) };
  },
};

/** The service's public address as mailed links use it. */
export const publicAddressApi = {
  read: async () => replyData('getPublicAddress', http.request('/service/public-address'), 'Failed to read the public address'),
};

export const peopleApi = {
  employees: async (portfolioId: Id): Promise<Employee[]> =>
    (await replyData('listEmployees', http.request(`/portfolios/${seg(portfolioId)}/employees`), 'Failed to load employees'))
      .employees,
  clients: async (portfolioId: Id): Promise<Client[]> =>
    (await replyData('listClients', http.request(`/portfolios/${seg(portfolioId)}/clients`), 'Failed to load clients')).clients,
  portfolio: (portfolioId: Id) => http.request(`/portfolios/${seg(portfolioId)}`),
};

/** The send reply over the contract it was sent for: the contract now carries its link. */
export function withIssuedLink(contract: Contract, sent: IssuedContract): Contract {
  return { ...contract, ...sent };
}

/** The portfolio reply as placeholder facts: `data.portfolio`, else `data`, else `portfolio`, else the reply. */
export function readCompanyFacts(reply: unknown): CompanyFacts {
  const data = isObject(reply) ? reply.data : undefined;
  const found = isObject(data)
    ? isObject(data.portfolio)
      ? data.portfolio
      : data
    : isObject(reply) && isObject(reply.portfolio)
      ? reply.portfolio
      : reply;
  return (isObject(found) ? found : {}) as CompanyFacts;
}
