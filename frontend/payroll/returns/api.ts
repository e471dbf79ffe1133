// The payroll returns: the employer's registration details, employees' payroll details, tax
// certificates and their file, the UIF declaration, the UI-19 and a run's bank payment file.
import { ApiError, http, seg, withQuery } from '@/core/api';
import { replyData, type ReplyData } from '@/core/api/contract';
import { isObject } from '@/core/lib/reply';

type Id = string | number;

export type PayrollEmployer = ReplyData<'getPayrollSettings'>['employer'];
export type EmployeePayrollDetails = ReplyData<'getEmployeePayrollDetails'>['details'];
export type CertificatesReply = ReplyData<'listTaxCertificates'>;
export type TaxCertificate = CertificatesReply['certificates'][number];
export type CertificateProblem = CertificatesReply['problems'][number];
export type RunBankPayments = ReplyData<'getPayrollRunBankPayments'>['payments'];
export type CertificatePeriod = 'interim' | 'annual';

/** A file the service made, with the name it gave it. */
export interface DownloadedFile {
  name: string;
  blob: Blob;
}

const base = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}`;

/**
 * The problems a refused file names: the service's 422 lists them under `errors.problems`, each
 * either a text or an object with `message`. Empty when the failure is of another kind.
 */
export function refusalProblems(error: unknown): string[] {
  if (!(error instanceof ApiError)) return [];
  let body: unknown;
  try {
    body = JSON.parse(error.body || '{}');
  } catch {
    return [];
  }
  const problems = isObject(body) && isObject(body.errors) ? body.errors.problems : undefined;
  if (!Array.isArray(problems)) return [];
  return problems
    .map((p) => (typeof p === 'string' ? p : isObject(p) && typeof p.message === 'string' ? p.message : ''))
    .filter((p) => p !== '');
}

async function downloadNamed(
  path: string,
  fallbackName: string,
  init?: { method: string; body: string },
): Promise<DownloadedFile> {
  const url = http.getBaseUrl() + path;
  const response = await fetch(url, {
    method: init?.method ?? 'GET',
    headers: { ...http.getAuthHeaders(), Accept: '*/*', ...(init ? { 'Content-Type': 'application/json' } : {}) },
    body: init?.body,
  });
  if (!response.ok) {
    const text = await response.text().catch(() => '');
    let message = `Download failed (status ${response.status})`;
    try {
      const reply: unknown = JSON.parse(text);
      if (isObject(reply) && typeof reply.message === 'string' && reply.message) message = reply.message;
    } catch {
      /* not JSON: keep the status text */
    }
    throw new ApiError(message, response.status, text);
  }
  const disposition = response.headers.get('Content-Disposition') ?? '';
  const named = /filename="([^"]+)"/.exec(disposition);
  return { name: named ? named[1] : fallbackName, blob: await response.blob() };
}

export const payrollReturnsApi = {
  employer: async (portfolioId: Id): Promise<PayrollEmployer> =>
    (
      await replyData(
        'getPayrollSettings',
        http.request(`${base(portfolioId)}/payroll/settings`),
        'Failed to load payroll settings',
      )
    ).employer,
  saveEmployer: async (portfolioId: Id, body: Record<string, unknown>): Promise<PayrollEmployer> =>
    (
      await replyData(
        'savePayrollSettings',
        http.sendJson('PUT', `${base(portfolioId)}/payroll/settings`, body),
        'Failed to save payroll settings',
      )
    ).employer,

  employeeDetails: async (portfolioId: Id, employeeKey: Id): Promise<EmployeePayrollDetails> =>
    (
      await replyData(
        'getEmployeePayrollDetails',
        http.request(`${base(portfolioId)}/employees/${seg(employeeKey)}/payroll-details`),
        'Failed to load payroll details',
      )
    ).details,
  saveEmployeeDetails: async (portfolioId: Id, employeeKey: Id, body: Record<string, unknown>): Promise<EmployeePayrollDetails> =>
    (
      await replyData(
        'saveEmployeePayrollDetails',
        http.sendJson('PUT', `${base(portfolioId)}/employees/${seg(employeeKey)}/payroll-details`, body),
        'Failed to save payroll details',
      )
    ).details,

  certificates: async (portfolioId: Id, year: number, period: CertificatePeriod): Promise<CertificatesReply> =>
    replyData(
      'listTaxCertificates',
      http.request(withQuery(`${base(portfolioId)}/payroll/certificates`, { year, period })),
      'Failed to load certificates',
    ),
  generateCertificates: async (portfolioId: Id, year: number, period: CertificatePeriod): Promise<CertificatesReply> =>
    replyData(
      'generateTaxCertificates',
      http.sendJson('POST', `${base(portfolioId)}/payroll/certificates`, { year, period }),
      'Failed to generate certificates',
    ),
  certificateFile: (portfolioId: Id, year: number, period: CertificatePeriod, test: boolean): Promise<DownloadedFile> =>
    downloadNamed(
      withQuery(`${base(portfolioId)}/payroll/certificates/file`, { year, period, test: test ? '1' : undefined }),
      `certificates-${year}-${period}.txt`,
    ),
  certificatePdf: (portfolioId: Id, certificate: TaxCertificate): Promise<DownloadedFile> =>
    downloadNamed(
      `${base(portfolioId)}/payroll/certificates/${seg(certificate.id)}/pdf`,
      `${certificate.certificate_number}.pdf`,
    ),

  /** Each file takes the business's next running number. */
  uifDeclaration: (portfolioId: Id, month: string, test: boolean): Promise<DownloadedFile> =>
    downloadNamed(`${base(portfolioId)}/payroll/uif-declarations`, `uif-${month}.txt`, {
      method: 'POST',
      body: JSON.stringify({ month, test }),
    }),
  ui19: (portfolioId: Id, employeeKey: Id): Promise<DownloadedFile> =>
    downloadNamed(`${base(portfolioId)}/employees/${seg(employeeKey)}/ui19`, `UI-19-${employeeKey}.pdf`),

  bankPayments: async (portfolioId: Id, runId: Id): Promise<RunBankPayments> =>
    (
      await replyData(
        'getPayrollRunBankPayments',
        http.request(`${base(portfolioId)}/payroll/runs/${seg(runId)}/bank-payments`),
        'Failed to load the run’s payments',
      )
    ).payments,
  bankFile: (portfolioId: Id, runId: Id): Promise<DownloadedFile> =>
    downloadNamed(`${base(portfolioId)}/payroll/runs/${seg(runId)}/bank-file`, `salaries-${runId}.csv`),
};
