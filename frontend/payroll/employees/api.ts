// A portfolio's employees, as the contract describes them.
import { http, seg } from '@/core/api';
import { replyData, replyOutcome, type Employee } from '@/core/api/contract';

type Id = string | number;

const employeesPath = (portfolioId: Id) => `/portfolios/${seg(portfolioId)}/employees`;

export const employeesApi = {
  list: async (portfolioId: Id): Promise<Employee[]> =>
    (await replyData('listEmployees', http.request(employeesPath(portfolioId)), 'Failed to fetch employees')).employees,
  get: async (portfolioId: Id, id: Id): Promise<Employee> =>
    (await replyData('getEmployee', http.request(`${employeesPath(portfolioId)}/${seg(id)}`), 'Failed to fetch employee'))
      .employee,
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
  remove: (portfolioId: Id, id: Id): Promise<string> =>
    replyOutcome(
      http.request(`${employeesPath(portfolioId)}/${seg(id)}`, { method: 'DELETE' }),
      'Failed to remove employee',
      'Employee removed',
    ),
};
