// A portfolio's employees, as the contract describes them.
import { http, requireSuccess, seg, withQuery } from '@/core/api';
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
  /** The members on a medical scheme (the employee and dependants); 0 when none. */
  medicalMembers: async (portfolioId: Id, id: Id): Promise<number> => {
    const reply = requireSuccess(
      await http.request<{ medical_aid_members?: number }>(`${employeesPath(portfolioId)}/${seg(id)}/tax-profile`),
      'Failed to fetch medical aid',
    );
    return Number(reply.data?.medical_aid_members ?? 0);
  },
  setMedicalMembers: async (portfolioId: Id, id: Id, members: number): Promise<number> => {
    const reply = requireSuccess(
      await http.sendJson<{ medical_aid_members?: number }>('PUT', `${employeesPath(portfolioId)}/${seg(id)}/tax-profile`, {
        medical_aid_members: members,
      }),
      'Failed to save medical aid',
    );
    return Number(reply.data?.medical_aid_members ?? 0);
  },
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
