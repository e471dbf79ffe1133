// A portfolio's employees, as the contract describes them.
import { http, seg, withQuery } from '@/core/api';
import { replyData, replyOutcome, type Employee, type ReplyData } from '@/core/api/contract';

type Id = string | number;

export type EmployeeDetails = ReplyData<'getEmployee'>;
export type Termination = ReplyData<'terminateEmployee'>['termination'];
/** Employees still employed, or those archived by their termination. */
export type EmployeeFilter = 'current' | 'archived' | 'all';

const employeesPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/employees`;

export const employeesApi = {
  list: async (portfolioId: Id, filter: EmployeeFilter = 'all'): Promise<Employee[]> =>
    (
      await replyData(
        'listEmployees',
        http.request(withQuery(employeesPath(portfolioId), { filter: filter === 'all' ? undefined : filter })),
        'Failed to fetch employees',
      )
    ).employees,
  get: async (portfolioId: Id, id: Id): Promise<Employee> => (await employeesApi.details(portfolioId, id)).employee,
  /** The record with its termination (null while employed). */
  details: (portfolioId: Id, id: Id): Promise<EmployeeDetails> =>
    replyData('getEmployee', http.request(`${employeesPath(portfolioId)}/${seg(id)}`), 'Failed to fetch employee'),
  create: async (portfolioId: Id, body: Record<string, unknown>): Promise<Employee> =>
    (await replyData('createEmployee', http.sendJson('POST', employeesPath(portfolioId), body), 'Failed to create employee'))
      .employee,
  update: async (portfolioId: Id, id: Id, body: Record<string, unknown>): Promise<Employee> =>
    (
      await replyData(
        'updateEmployee',
        http.sendJson('PATCH', `${employeesPath(portfolioId)}/${seg(id)}`, body),
        'Failed to update employee',
      )
    ).employee,
  /** Refused for an employee with payslips: they are terminated instead. */
  remove: (portfolioId: Id, id: Id): Promise<string> =>
    replyOutcome(
      http.request(`${employeesPath(portfolioId)}/${seg(id)}`, { method: 'DELETE' }),
      'Failed to remove employee',
      'Employee removed',
    ),
  terminate: (portfolioId: Id, id: Id, body: Record<string, unknown>): Promise<ReplyData<'terminateEmployee'>> =>
    replyData(
      'terminateEmployee',
      http.sendJson('POST', `${employeesPath(portfolioId)}/${seg(id)}/terminate`, body),
      'Failed to terminate employee',
    ),
};
