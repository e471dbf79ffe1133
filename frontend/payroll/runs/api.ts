// Payroll runs of a portfolio: list, create, process, read as the contract describes them.
import { http, requireSuccess, seg } from '@/core/api';
import { replyData, type Page, type PayrollRun } from '@/core/api/contract';

type Id = string | number;

export interface RunHours {
  employee_id: number;
  employee_number: string;
  name: string;
  /** Decimal text; null when the normal hours are paid. */
  hours: string | null;
  normal_hours: string;
  /** "hourly" staff are paid the hours; a salaried employee's count towards the incentive only. */
  salary_type: string;
}
const runsPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/payroll/runs`;

export interface BankAccount {
  id: number;
  account_code: string;
  account_name: string;
}

export const payrollRunsApi = {
  list: async (portfolioId: Id): Promise<Page<PayrollRun>> => {
    const data = await replyData('listPayrollRuns', http.request(runsPath(portfolioId)), 'Failed to fetch payroll runs');
    return { items: data.runs, total: data.total, pagination: data.pagination };
  },
  create: async (portfolioId: Id, body: Record<string, unknown>): Promise<PayrollRun> =>
    (await replyData('createPayrollRun', http.sendJson('POST', runsPath(portfolioId), body), 'Failed to create payroll run')).run,
  process: async (portfolioId: Id, runId: Id): Promise<PayrollRun> =>
    (
      await replyData(
        'processPayrollRun',
        http.sendJson('POST', `${runsPath(portfolioId)}/${seg(runId)}/process`, {}),
        'Failed to process payroll run',
      )
    ).run,
  /** Reverses a processed run; the reply is the reversing run. */
  reverse: async (portfolioId: Id, runId: Id, reason: string): Promise<PayrollRun> => {
    const reply = requireSuccess(
      await http.sendJson<{ run: PayrollRun }>('POST', `${runsPath(portfolioId)}/${seg(runId)}/reverse`, { reason }),
      'Failed to reverse payroll run',
    );
    if (!reply.data) throw new Error('Failed to reverse payroll run');
    return reply.data.run;
  },
  /** The hourly staff of a run with the hours entered (null: their normal hours) and their normal hours. */
  hours: async (portfolioId: Id, runId: Id): Promise<RunHours[]> => {
    const reply = requireSuccess(
      await http.request<{ hours: RunHours[] }>(`${runsPath(portfolioId)}/${seg(runId)}/hours`),
      'Failed to fetch hours',
    );
    return reply.data?.hours ?? [];
  },
  setHours: async (portfolioId: Id, runId: Id, employeeId: number, hours: string): Promise<RunHours[]> => {
    const reply = requireSuccess(
      await http.sendJson<{ hours: RunHours[] }>('PUT', `${runsPath(portfolioId)}/${seg(runId)}/hours`, {
        employee_id: employeeId,
        hours,
      }),
      'Failed to save hours',
    );
    return reply.data?.hours ?? [];
  },
  /** The asset accounts a run's net pay can leave from. */
  bankAccounts: async (portfolioId: Id): Promise<BankAccount[]> => {
    const reply = await http.request<{ accounts?: (BankAccount & { account_type?: string; is_active?: boolean })[] }>(
      `/portfolios/${seg(portfolioId)}/bookkeeping/accounts`,
    );
    return (reply.data?.accounts ?? []).filter((a) => a.account_type === 'asset' && a.is_active !== false);
  },
  /** Records that the run's net pay left `bank_account_id` on `payment_date` (409 when paid already). */
  recordPayment: async (portfolioId: Id, runId: Id, body: { payment_date: string; bank_account_id: number }) =>
    http.sendJson('POST', `${runsPath(portfolioId)}/${seg(runId)}/record-payment`, body),
};
