// HR documents: templates, employer signatures, drafting, contracts and the public signing page.
import { http, requireSuccess, seg, withQuery, type RequestOptions } from '@/core/api';
import { replyData, type SigningEvent } from '@/core/api/contract';
import { isObject, pickArray } from '@/core/lib/reply';
import type { CompanyFacts } from './shared/documentText';

type Id = string | number;

export interface DocumentTemplate {
  id: number | string;
  title?: string;
  body_html?: string;
  body?: string;
  policy_type?: string;
  default_orientation?: string;
  /** Raised by every save; an update names the one it was based on. */
  version?: number;
}

export interface EmployerSignature {
  id: number | string;
  name?: string;
  position?: string;
  is_default?: boolean | number;
  signature_path?: string;
  created_at?: string;
}

export interface Contract {
  id: number | string;
  contract_type?: string;
  employee_id?: number | string | null;
  employee_number?: string;
  first_name?: string;
  last_name?: string;
  client_id?: number | string | null;
  client_name?: string | null;
  template_id?: number | string | null;
  title?: string;
  body_html?: string;
  body?: string;
  status?: string;
  created_at?: string;
  updated_at?: string;
  signed_at?: string | null;
  signed_by_name?: string | null;
  /** Only in the reply to the member who just sent or minted the link; never listed. */
  sign_token?: string | null;
  sign_token_expires_at?: string | null;
  sign_url?: string | null;
  /** A link was issued (the service keeps only its hash). */
  has_signing_link?: boolean;
  /** The person as the contract keeps them (also once their record is deleted). */
  person_name?: string;
  person_email?: string;
  orientation?: string;
  countersign_required?: boolean;
  countersigned_at?: string | null;
  countersigned_by_name?: string | null;
  awaiting_countersignature?: boolean;
  declined_at?: string | null;
  decline_reason?: string | null;
  voided_at?: string | null;
  void_reason?: string | null;
  /** SHA-256 of the text sent, and of the final signed PDF once every signature is given. */
  sent_sha256?: string | null;
  final_sha256?: string | null;
  /** Raised by every save; an update names the one it was based on. */
  version?: number;
  [key: string]: unknown;
}

export interface PublicContract {
  id?: number | string;
  title?: string;
  body_html?: string;
  body?: string;
  status?: string;
  employee_name?: string;
  signed_at?: string | null;
  signed_by_name?: string;
  signature?: {
    signed?: boolean;
    signer_name?: string | null;
    signed_at?: string | null;
    ip?: string | null;
    signature_image_url?: string | null;
  };
}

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

export const templatesApi = {
  list: (portfolioId: Id, kind: TemplateKind) => http.request(templatesPath(portfolioId, kind)),
  create: (portfolioId: Id, kind: TemplateKind, body: Record<string, unknown>) =>
    http.sendJson('POST', templatesPath(portfolioId, kind), body),
  update: (portfolioId: Id, kind: TemplateKind, id: Id, body: Record<string, unknown>) =>
    http.sendJson('PATCH', `${templatesPath(portfolioId, kind)}/${seg(id)}`, body),
  remove: (portfolioId: Id, kind: TemplateKind, id: Id) =>
    http.request(`${templatesPath(portfolioId, kind)}/${seg(id)}`, { method: 'DELETE' }),
};

export const signaturesApi = {
  list: (portfolioId: Id) => http.request(signaturesPath(portfolioId)),
  create: (portfolioId: Id, body: Record<string, unknown>) => http.sendJson('POST', signaturesPath(portfolioId), body),
  remove: (portfolioId: Id, id: Id) => http.request(`${signaturesPath(portfolioId)}/${seg(id)}`, { method: 'DELETE' }),
  setDefault: (portfolioId: Id, id: Id) => http.sendJson('POST', `${signaturesPath(portfolioId)}/${seg(id)}/default`, {}),
};

export const contractsApi = {
  list: (portfolioId: Id) => http.request(contractsPath(portfolioId)),
  create: (portfolioId: Id, body: Record<string, unknown>) => http.sendJson('POST', contractsPath(portfolioId), body),
  update: (portfolioId: Id, id: Id, body: Record<string, unknown>) =>
    http.sendJson('PATCH', `${contractsPath(portfolioId)}/${seg(id)}`, body),
  remove: (portfolioId: Id, id: Id) => http.request(`${contractsPath(portfolioId)}/${seg(id)}`, { method: 'DELETE' }),
  // Sending and e-mailing count as done only when the service says so.
  send: async (portfolioId: Id, id: Id, employerSignatureId?: Id, countersign?: boolean) =>
    requireSuccess(
      await http.sendJson('POST', withQuery(`/contracts/${seg(id)}/send`, { portfolio_id: portfolioId }), {
        ...(employerSignatureId === undefined ? {} : { employer_signature_id: Number(employerSignatureId) }),
        ...(countersign === undefined ? {} : { countersign }),
      }),
      'Send failed',
    ),
  /** Mails a fresh link; the one sent before stops working. */
  remind: async (portfolioId: Id, id: Id) =>
    requireSuccess(await http.sendJson('POST', `${contractsPath(portfolioId)}/${seg(id)}/remind`, {}), 'Reminder failed'),
  voidContract: async (portfolioId: Id, id: Id, reason: string): Promise<Contract> =>
    readContract(
      requireSuccess(await http.sendJson('POST', `${contractsPath(portfolioId)}/${seg(id)}/void`, { reason }), 'Void failed'),
    ),
  countersign: async (portfolioId: Id, id: Id, employerSignatureId: Id): Promise<Contract> =>
    readContract(
      requireSuccess(
        await http.sendJson('POST', `${contractsPath(portfolioId)}/${seg(id)}/countersign`, {
          employer_signature_id: Number(employerSignatureId),
        }),
        'Counter-signing failed',
      ),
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
  mintSigningLink: async (portfolioId: Id, id: Id) =>
    requireSuccess(await http.sendJson('POST', `${contractsPath(portfolioId)}/${seg(id)}/signing-link`, {}), 'New link failed'),
  pdf: (portfolioId: Id, id: Id, unsigned: boolean, inline = false) =>
    http.download(
      withQuery(`/contracts/${seg(id)}/pdf`, {
        portfolio_id: portfolioId,
        unsigned: unsigned ? 1 : null,
        inline: inline ? 1 : null,
      }),
    ),
  emailPdf: async (portfolioId: Id, id: Id, unsigned: boolean) =>
    requireSuccess(
      await http.sendJson(
        'POST',
        withQuery(`/contracts/${seg(id)}/email-pdf`, { portfolio_id: portfolioId, unsigned: unsigned ? 1 : null }),
        {},
      ),
      'Email failed',
    ),
};

export const publicContractApi = {
  read: (token: string) => http.request(withQuery('/contracts/sign', { token }), ANONYMOUS),
  sign: async (token: string, body: { contract_id: unknown; name: string; signature_data_url: string }) =>
    requireSuccess(
      await http.request(withQuery('/contracts/sign', { token }), { ...ANONYMOUS, method: 'POST', body: JSON.stringify(body) }),
      'Sign failed',
    ),
  decline: async (token: string, body: { contract_id: unknown; reason: string }) =>
    requireSuccess(
      await http.request(withQuery('/contracts/sign/decline', { token }), {
        ...ANONYMOUS,
        method: 'POST',
        body: JSON.stringify(body),
      }),
      'Decline failed',
    ),
};

export const draftingApi = {
  generate: (body: GenerateDocumentRequest) => http.sendJson('POST', '/ai/generate-document', body),
};

export const peopleApi = {
  employees: (portfolioId: Id) => http.request(`/portfolios/${seg(portfolioId)}/employees`),
  clients: (portfolioId: Id) => http.request(`/portfolios/${seg(portfolioId)}/clients`),
  portfolio: (portfolioId: Id) => http.request(`/portfolios/${seg(portfolioId)}`),
};

/** Templates: `message` when it is an object, else `data`; its `templates`, else `items`, else itself. */
export function readTemplates(reply: unknown): DocumentTemplate[] {
  if (!isObject(reply)) return [];
  const holder = isObject(reply.message) ? reply.message : reply.data;
  if (Array.isArray(holder)) return holder as DocumentTemplate[];
  return pickArray<DocumentTemplate>(holder, 'templates', 'items');
}

export function readSignatures(reply: unknown): EmployerSignature[] {
  const holder = isObject(reply) ? (reply.data ?? reply.message) : undefined;
  return pickArray<EmployerSignature>(holder, 'signatures');
}

export function readContracts(reply: unknown): Contract[] {
  if (!isObject(reply)) return [];
  if (Array.isArray(reply.data)) return reply.data as Contract[];
  if (isObject(reply.data)) return pickArray<Contract>(reply.data, 'contracts', 'items');
  if (Array.isArray(reply.message)) return reply.message as Contract[];
  return pickArray<Contract>(reply.message, 'contracts');
}

export function readPeople(reply: unknown, key: 'employees' | 'clients'): Record<string, unknown>[] {
  if (!isObject(reply)) return [];
  const holder = isObject(reply.message) ? reply.message : reply.data;
  return pickArray<Record<string, unknown>>(holder, key, 'items');
}

export function readGenerated(reply: unknown): { content: string; tokens: string } {
  const holder = isObject(reply) && isObject(reply.data) ? reply.data : reply;
  const content = isObject(holder) && typeof holder.content === 'string' ? holder.content : '';
  const usage = isObject(holder) && isObject(holder.usage) ? holder.usage.total_tokens : undefined;
  return { content, tokens: usage === undefined || usage === null ? 'N/A' : String(usage) };
}

/** The contract of a `{ data: { contract } }` reply. */
export function readContract(reply: unknown): Contract {
  const data = isObject(reply) && isObject(reply.data) ? reply.data : {};
  return (isObject(data.contract) ? data.contract : data) as Contract;
}

/** The send reply's `data` and `message` objects merged over the contract. */
export function mergeSendReply(contract: Contract, reply: unknown): Contract {
  if (!isObject(reply)) return contract;
  return { ...contract, ...(isObject(reply.data) ? reply.data : {}), ...(isObject(reply.message) ? reply.message : {}) };
}

export function readPublicContract(reply: unknown): PublicContract | null {
  if (!isObject(reply)) return null;
  const holder = isObject(reply.data) ? reply.data : reply;
  return isObject(holder) ? (holder as PublicContract) : null;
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
